# Empty dependencies file for corvane_program.
# This may be replaced when dependencies are built.
