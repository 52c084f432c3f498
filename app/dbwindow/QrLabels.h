#pragma once

// The printable label page of machines: one box per machine with its id, its name and a QR
// code of the database's name hash and the machine's id.
#include "reports/HtmlWriters.h"

#include <qrcodegen.hpp>

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

// The four lengths of a label, whole millimetres: the font, the code, the box around it
// (code + code / 5) and the inner margin (box / 20).
struct QrLabelSizes {
    int font = 0;
    int code = 0;
    int box = 0;
    int margin = 0;
    static QrLabelSizes FromChoice(int fontMm, int codeMm);
};

// A machine of the page: its id and name.
struct QrLabelMachine {
    int32_t id = 0;
    QString name;
};

// 22 digits: the kind in two, then the hash and the id in ten each, zero-padded.
std::string QrLabelPayload(int kind, uint32_t nameHash, uint32_t machineId);
qrcodegen::QrCode EncodeQrLabelPayload(int kind, uint32_t nameHash, uint32_t machineId);
// The squares of the dark modules, row by row from the top, each "M<x>,<y>h1v1h-1z",
// separated by single blanks.
void AppendQrPathData(const qrcodegen::QrCode& code, std::string& out);
// One label appended; the lengths are texts such as "24mm".
void WriteQrLabelHtml(const qrcodegen::QrCode& code, uint32_t machineId, const QString& name,
                      const std::string& s, const std::string& w, const std::string& m, const std::string& f,
                      std::string& out);
void MakeQrLabelHtml(int kind, uint32_t nameHash, uint32_t machineId, const QString& name, const std::string& s,
                     const std::string& w, const std::string& m, const std::string& f, std::string& out);
// The whole page, UTF-8 without a byte-order mark.
std::string BuildQrLabelPage(uint32_t nameHash, const std::vector<QrLabelMachine>& machines,
                             const QrLabelSizes& sizes);
// The program's temporary folder + "/qrcodes".
QString QrLabelFolder();
// The page of the database in that folder: "qr_code_" + the name made a file name + ".html".
QString QrLabelPagePath(const QString& dbName);
