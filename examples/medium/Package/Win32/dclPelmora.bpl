sample design package, Win32 build
