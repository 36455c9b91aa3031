// dlopen / dlsym / dlclose behind an owning, move-only object.
#include "platform/dynamic_library.h"

#include <utility>

#include <dlfcn.h>

namespace rfidlink::platform {
namespace {

// Owns one loader handle, null when nothing is loaded, and keeps loader failures as text. Open
// fills the handle, Address looks names up through it, and Close or the destructor releases it,
// after which pointers from Address must not be used. dlerror also clears the pending message,
// hence the discarded call before dlopen and dlsym.
std::string LastLoaderError(const char *fallback)
{
    const char *text = ::dlerror();
    return text != nullptr ? text : fallback;
}

} // namespace

DynamicLibrary::~DynamicLibrary()
{
    Close();
}

DynamicLibrary::DynamicLibrary(DynamicLibrary &&other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)), m_error(std::move(other.m_error))
{
}

DynamicLibrary &DynamicLibrary::operator=(DynamicLibrary &&other) noexcept
{
    // Without this test, self-assignment would close the library and leave the object unloaded.
    if (this != &other) {
        Close();
        m_handle = std::exchange(other.m_handle, nullptr);
        m_error = std::move(other.m_error);
    }
    return *this;
}

DynamicLibrary DynamicLibrary::Open(const std::string &name)
{
    DynamicLibrary library;
    if (name.empty()) {
        library.m_error = "no library name given";
        return library;
    }
    ::dlerror();
    library.m_handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library.m_handle == nullptr)
        library.m_error = LastLoaderError("the library could not be loaded");
    return library;
}

void *DynamicLibrary::Address(const char *name)
{
    if (m_handle == nullptr) {
        m_error = "the library is not loaded";
        return nullptr;
    }
    if (name == nullptr || *name == '\0') {
        m_error = "no symbol name given";
        return nullptr;
    }
    ::dlerror();
    void *address = ::dlsym(m_handle, name);
    // Success leaves m_error alone, so an earlier failure's text remains.
    if (address == nullptr)
        m_error = LastLoaderError("the symbol is not defined");
    return address;
}

void DynamicLibrary::Close()
{
    // The handle is nulled as it is released, so a repeated Close does nothing.
    if (m_handle != nullptr)
        ::dlclose(std::exchange(m_handle, nullptr));
}

} // namespace rfidlink::platform
