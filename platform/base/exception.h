#pragma once

#include "text/ansi_string.h"

#include <exception>

// The root of every failure the program reports; the message is CP932 text.
class Exception : public std::exception {
public:
    explicit Exception(AnsiString message) : FMessage(std::move(message)) {}
    const AnsiString& Message() const { return FMessage; }
    const char* what() const noexcept override { return FMessage.c_str(); }

private:
    AnsiString FMessage;
};

class EOutOfMemory : public Exception {
    using Exception::Exception;
};

class EInvalidOperation : public Exception {
    using Exception::Exception;
};

class EClipboardException : public Exception {
    using Exception::Exception;
};

// A form layout that cannot be read; the message names the file and line.
class ELayoutError : public Exception {
    using Exception::Exception;
};
