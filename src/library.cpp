// The shared library's own translation unit; its content is the subsystems.
