sample package
