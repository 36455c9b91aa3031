// Emulator library; the reader behaviour lives in the files beside this one.
