sample runtime package, Win64 build
