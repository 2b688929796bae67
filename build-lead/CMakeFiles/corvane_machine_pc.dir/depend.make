# Empty dependencies file for corvane_machine_pc.
# This may be replaced when dependencies are built.
