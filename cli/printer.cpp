/*
 * Translates messages and writes them to the streams in Terminal, with the --json flag deciding
 * which calls take effect, so a command can hand over both its table and its JSON object and just
 * one of them is printed.
 */
#include "cli/printer.h"

#include <QJsonDocument>

#include "service/text/texts.h"

namespace deln::cli {

std::string T(const MarkedText& text) {
    return Tr(text).toStdString();
}

std::string T(const char* text) {
    return Tr(text).toStdString();
}

Printer::Printer(const Options& options, const Terminal& terminal)
    : json_(options.json), terminal_(terminal) {}

void Printer::Progress(const MarkedText& text) const {
    if (terminal_.progress) {
        std::fprintf(terminal_.err, "%s\n", T(text).c_str());
    }
}

void Printer::Error(const std::string& text) const {
    std::fprintf(terminal_.err, "deln-cli: %s\n", text.c_str());
}

void Printer::Line(const std::string& text) const {
    if (!json_) {
        std::fprintf(terminal_.out, "%s\n", text.c_str());
    }
}

void Printer::Print(const Table& table) const {
    if (!json_) {
        std::fputs(FormatTable(table).c_str(), terminal_.out);
    }
}

void Printer::Print(const QJsonObject& object) const {
    if (json_) {
        // The indented form already ends with a newline, so none is added here.
        std::fputs(QJsonDocument(object).toJson(QJsonDocument::Indented).constData(),
                   terminal_.out);
    }
}

}  // namespace deln::cli
