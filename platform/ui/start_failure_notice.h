#pragma once

#include <string>

// A start-up that fails says why on stderr. Started from a menu or at log-in,
// nobody reads that: then, when the desktop runs a notification service on
// the session bus, it shows Text too. Nothing happens with a terminal on
// stderr or without such a service.
void NotifyStartFailure(const std::string& Utf8Text);
