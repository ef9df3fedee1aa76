#pragma once

#include <exception>
#include <string>

// The one exception class of the platform layer. Its message is UTF-8 text
// meant for the user, shown as it stands.
class Exception : public std::exception {
public:
    explicit Exception(std::string message = {}) : Message(std::move(message)) {}

    const char *what() const noexcept override { return Message.c_str(); }

    std::string Message;
};
