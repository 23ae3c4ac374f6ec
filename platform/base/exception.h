#pragma once

#include "text/ansi_string.h"
#include "text/code_page.h"

#include <exception>
#include <string>

// The root of every failure the program reports. The message is CP932 text;
// what() gives it as UTF-8 for whatever outside the program reads it (the
// runtime's report of an uncaught exception, a log).
class Exception : public std::exception {
public:
    explicit Exception(AnsiString message)
        : FMessage(std::move(message)), FUtf8Message(Utf8FromAnsi(FMessage)) {}
    const AnsiString& Message() const { return FMessage; }
    const char* what() const noexcept override { return FUtf8Message.c_str(); }

private:
    AnsiString FMessage;
    std::string FUtf8Message;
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
