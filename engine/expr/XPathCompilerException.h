#pragma once
#include <cstddef>
#include <exception>
#include <string>

// A syntax error in an XPath expression, with the token it was found at.
struct XPathCompilerException : std::exception {
    XPathCompilerException(std::string message, std::string expression, std::size_t position,
                           std::size_t length)
        : message(std::move(message)), expression(std::move(expression)), position(position), length(length)
    {
    }

    const char* what() const noexcept override { return message.c_str(); }

    std::string message;
    std::string expression;
    std::size_t position;  // byte offset of the offending token
    std::size_t length;    // its length in bytes
};
