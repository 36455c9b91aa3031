// Module start and end: the one registry of readers and handlers.
//
// The registry is built when the library is loaded, before any export can
// run, and destroyed when it is unloaded (or the process exits): every
// reader still connected is then disconnected and destroyed, joining its
// threads. Objects the readers use while they end (the status texts, the
// LLRP type tables, the handheld model codes) are built before the
// registry, so they are destroyed after it.
#include "api/reader_registry.h"

#include "llrp/codec/type_registry.h"
#include "platform/string_table.h"
#include "rm/cgi_handler.h"
#include "rm/handheld_handler.h"
#include "rm/handler_settings.h"
#include "rm/xml_handler.h"

namespace rfidlink::api {

namespace {

// The management handler of each reader family.
void InstallHandlerFamilies(CReaderRegistry &registry)
{
    registry.SetRmHandlerFactory(RmReaderType::XmlFamily, [](const std::wstring &host, const ReaderRef &) {
        return std::make_shared<rm::CProxyCommandHandlerVELTRA>(host, rm::CurrentRmHandlerSettings());
    });
    registry.SetRmHandlerFactory(RmReaderType::CgiFamily, [](const std::wstring &host, const ReaderRef &) {
        return std::make_shared<rm::CProxyCommandHandlerZQ>(host, rm::CurrentRmHandlerSettings());
    });
    // The engine's handler borrows the application's reader of the same host:
    // the entry stays alive while the handler holds it, and its closing flag
    // tells the handler that the application disconnected it.
    registry.SetRmHandlerFactory(
        RmReaderType::HandheldEngine, [](const std::wstring &, const ReaderRef &bound) {
            rm::BoundReader reader;
            if (bound) {
                reader.reader = std::shared_ptr<core::CGenericReader>(bound, &bound->reader);
                reader.usable = [bound] { return !bound->closing.load(); };
            }
            return std::make_shared<rm::CDeviceCmdHandlerQIRA>(std::move(reader));
        });
}

CReaderRegistry &BuildRegistry()
{
    platform::ModuleStrings();
    llrp::TypeRegistry::Standard();
    core::HandheldModelCodes();
    core::CurrentReaderEnvironment();
    static CReaderRegistry registry;
    InstallHandlerFamilies(registry);
    return registry;
}

// Built at load time, not at the first export.
[[maybe_unused]] CReaderRegistry &g_registryAtLoad = Registry();

} // namespace

CReaderRegistry &Registry()
{
    static CReaderRegistry &registry = BuildRegistry();
    return registry;
}

} // namespace rfidlink::api
