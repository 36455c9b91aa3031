// The library's version, as the version record reports it.
namespace rfidlink {
extern const char kLibraryVersion[] = "5.2.0.10";
}
