/*
 * Builds an HTML page of label boxes in one UTF-8 string and gives the path for it. The page
 * builder turns the sizes into CSS lengths once, then for each machine encodes the payload and
 * appends a box with the text and the code drawn as an SVG path. The writers append to the string
 * they are handed, so the page grows in document order.
 */
#include "app/dbwindow/QrLabels.h"

#include "core/ProgramFolders.h"
#include "core/StringUtils.h"

#include <cstdio>

// Whole-number division drops fractions: a code of 24 gives a box of 24 + 4 = 28 and a margin of
// 28 / 20 = 1. A code of 16 gives a box of 19 and a margin of 0.
QrLabelSizes QrLabelSizes::FromChoice(int fontMm, int codeMm) {
    QrLabelSizes sizes;
    sizes.font = fontMm;
    sizes.code = codeMm;
    sizes.box = codeMm + codeMm / 5;
    sizes.margin = sizes.box / 20;
    return sizes;
}

std::string QrLabelPayload(int kind, uint32_t nameHash, uint32_t machineId) {
    char digits[32];
    // Kind 1, hash 123 and machine 45 give "01", "0000000123" and "0000000045" in one run. Ten
    // digits hold the largest 32-bit value, 4294967295, so the parts can be cut by position while
    // the kind stays within 0 to 99.
    std::snprintf(digits, sizeof digits, "%02d%010u%010u", kind, unsigned(nameHash), unsigned(machineId));
    return digits;
}

qrcodegen::QrCode EncodeQrLabelPayload(int kind, uint32_t nameHash, uint32_t machineId) {
    // A text of digits alone is encoded in the compact numeric mode. Quartile correction lets a
    // reader recover from damage to about a quarter of the code.
    return qrcodegen::QrCode::encodeText(QrLabelPayload(kind, nameHash, machineId).c_str(),
                                         qrcodegen::QrCode::Ecc::QUARTILE);
}

void AppendQrPathData(const qrcodegen::QrCode& code, std::string& out) {
    const int n = code.getSize();
    bool first = true;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            if (!code.getModule(x, y))
                continue;
            if (!first)
                out += ' ';
            first = false;
            out += 'M';
            out += std::to_string(x);
            out += ',';
            out += std::to_string(y);
            // Relative steps right, down and left, then a close, draw one unit square: the module
            // at column 3 of row 0 becomes "M3,0h1v1h-1z".
            out += "h1v1h-1z";
        }
}

void WriteQrLabelHtml(const qrcodegen::QrCode& code, uint32_t machineId, const QString& name,
                      const std::string& s, const std::string& w, const std::string& m, const std::string& f,
                      std::string& out) {
    const std::string n = std::to_string(code.getSize());
    out += "<div style=\"border: 1px solid black; display: inline-block; text-align: center; margin: 1mm; width: ";
    out += w;
    out += ";\">\n<div style=\"font-size: ";
    out += f;
    out += ";  margin: ";
    out += m;
    out += ";\">Quelm ID: ";
    out += std::to_string(machineId);
    out += "<br>";
    // Escaped because the name lands between tags, where a "<" or "&" would be read as markup.
    out += CStringToUtf8(EscapeHtmlText(name));
    out += "</div>\n<div style=\"display: inline-block; margin: 0 ";
    out += m + " " + m + " " + m;
    out += ";\">\n<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" stroke=\"none\" width=\"";
    out += s;
    out += "\" height=\"";
    out += s;
    // The view box counts in modules, the unit of the path data, and width and height stretch it
    // to the printed size. The 22 digits fit a code of 21 modules a side.
    out += "\" viewBox=\"0 0 " + n + " " + n + " \">\n";
    out += "<rect width=\"100%\" height=\"100%\" fill=\"white\" />\n<path d=\"";
    AppendQrPathData(code, out);
    out += "\" fill=\"#000000\" />\n</svg>\n</div>\n</div>\n";
}

void MakeQrLabelHtml(int kind, uint32_t nameHash, uint32_t machineId, const QString& name, const std::string& s,
                     const std::string& w, const std::string& m, const std::string& f, std::string& out) {
    WriteQrLabelHtml(EncodeQrLabelPayload(kind, nameHash, machineId), machineId, name, s, w, m, f, out);
}

std::string BuildQrLabelPage(uint32_t nameHash, const std::vector<QrLabelMachine>& machines,
                             const QrLabelSizes& sizes) {
    const auto mm = [](int value) { return std::to_string(value) + "mm"; };
    const std::string s = mm(sizes.code), w = mm(sizes.box), m = mm(sizes.margin), f = mm(sizes.font);
    std::string page = "<!DOCTYPE html>\n<html>\n<head></head>\n"
                       "<body style=\"font-family: Arial, Helvetica, sans-serif;\">\n";
    // The id is cast to unsigned, so -1 would appear as 4294967295, which still fills exactly ten
    // digits.
    for (const QrLabelMachine& machine : machines)
        MakeQrLabelHtml(1, nameHash, uint32_t(machine.id), machine.name, s, w, m, f, page);
    page += "</body>\n</html>";
    return page;
}

QString QrLabelFolder() {
    return GetTempFolder() + QStringLiteral("/qrcodes");
}

QString QrLabelPagePath(const QString& dbName) {
    return QrLabelFolder() + QStringLiteral("/qr_code_") + MakeValidFileName(dbName, true, true, true) +
           QStringLiteral(".html");
}
