# Empty compiler generated dependencies file for corvane_pc.
# This may be replaced when dependencies are built.
