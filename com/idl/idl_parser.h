// Reads the interface description. Anything outside the understood subset is an error that
// names the file, line and column: the build must fail rather than guess.
#pragma once

#include <stdexcept>
#include <string>

#include "idl_model.h"

namespace tavrel::idl {

class ParseError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Throws ParseError.
Description Parse(const std::string& text, const std::string& fileName);

}  // namespace tavrel::idl
