#pragma once

// Where deln-cli says things: tables and lines for people on standard output, or one JSON
// document with --json; messages on standard error; progress there too, only on a terminal.

#include <QJsonObject>
#include <string>

#include "cli/commands.h"
#include "cli/table.h"
#include "link/text.h"

namespace deln::cli {

// A marked text in the user's language.
std::string T(const MarkedText& text);
std::string T(const char* text);

class Printer {
  public:
    Printer(const Options& options, const Terminal& terminal);

    void Progress(const MarkedText& text) const;
    // A message, "deln-cli: " first.
    void Error(const std::string& text) const;
    // For people only: nothing with --json.
    void Line(const std::string& text) const;
    void Print(const Table& table) const;
    // With --json only.
    void Print(const QJsonObject& object) const;

  private:
    bool json_;
    Terminal terminal_;
};

}  // namespace deln::cli
