sample design package, Win64 build
