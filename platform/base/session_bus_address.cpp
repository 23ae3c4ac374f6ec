/*
 * Finds the session bus address from the environment or the runtime directory's socket and pins it
 * into the environment for later connections.
 */
#include "base/session_bus_address.h"

#include <sys/stat.h>

#include <cstdlib>

namespace {

const char* const AddressVariable = "DBUS_SESSION_BUS_ADDRESS";

} // namespace

std::string SessionBusAddress() {
    // A variable set to an empty value counts as unset.
    if (const char* address = std::getenv(AddressVariable); address && *address)
        return address;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return {};
    std::string socket = std::string(runtime) + "/bus";
    struct stat info {};
    // A path that is missing or is not a socket counts as no bus.
    if (stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode))
        return {};
    return "unix:path=" + socket;
}

void PinSessionBusAddress() {
    std::string address = SessionBusAddress();
    // "disabled:" is no transport libdbus knows, so it refuses at once.
    setenv(AddressVariable, address.empty() ? "disabled:" : address.c_str(), 1);
}
