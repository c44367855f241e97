sample design package
