// A shared object loaded at run time (dlopen), unloaded when the owner goes.
//
// Used for optional system pieces such as the trigger library: Open never
// fails loudly, it gives an unloaded object whose Error() says why, and
// Symbol<T> gives nullptr for a missing function, so callers can carry on
// without the feature.
#pragma once

#include <string>
#include <type_traits>

namespace rfidlink::platform {

class DynamicLibrary {
public:
    DynamicLibrary() = default;
    ~DynamicLibrary();
    DynamicLibrary(DynamicLibrary &&other) noexcept;
    DynamicLibrary &operator=(DynamicLibrary &&other) noexcept;
    DynamicLibrary(const DynamicLibrary &) = delete;
    DynamicLibrary &operator=(const DynamicLibrary &) = delete;

    // Loads `name` (a path, or a file name searched the usual way) with all
    // its symbols bound now and kept local. Check IsLoaded(); Error() has the
    // loader's reason when it failed.
    static DynamicLibrary Open(const std::string &name);

    bool IsLoaded() const { return m_handle != nullptr; }
    explicit operator bool() const { return IsLoaded(); }

    // The text of the last failure of Open or Symbol; empty if none.
    const std::string &Error() const { return m_error; }

    // The function or object named `name`, as the pointer type T; nullptr when
    // the library is not loaded or has no such symbol (Error() then says so).
    template <class T> T Symbol(const char *name)
    {
        static_assert(std::is_pointer_v<T>, "Symbol<T> needs a pointer type");
        return reinterpret_cast<T>(Address(name));
    }

    // Unloads now (also done by the destructor).
    void Close();

private:
    void *Address(const char *name);

    void *m_handle = nullptr;
    std::string m_error;
};

} // namespace rfidlink::platform
