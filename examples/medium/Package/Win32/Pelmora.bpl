sample runtime package, Win32 build
