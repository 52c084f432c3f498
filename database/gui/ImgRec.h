#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>

class QPainter;
struct CellBinaryRec;

// One stored picture of a data cell in memory: the graphs' image provider fills id, time and
// name and loads the bytes, the image painter draws it, and the cell's image import loads a
// file and encodes it for storage. A held picture that did not decode is a null QImage.
class CImgRec {
public:
    CImgRec() = default;
    CImgRec(const CImgRec&) = delete;
    CImgRec& operator=(const CImgRec&) = delete;
    virtual ~CImgRec();

    // Draws the picture as large as the rectangle allows, aspect kept and centred; pixels of
    // exactly opaque magenta (0xFFFF00FF) are left out. 1 when drawn; 0 without an active
    // painter, for an empty rectangle, with no picture or one that did not decode.
    int Draw(QPainter* dc, const QRect& rect) const;
    // Decodes the bytes into the record when it holds no picture yet; 1 also when the bytes
    // are no picture (then a null QImage is held). 0 with a picture held or no bytes.
    int LoadFromBytes(const uint8_t* bytes, int32_t size);
    // Decodes the file into the record, with resize drawn at width x height; 1 when a picture
    // is held afterwards, decoded or not. 0 with a picture held already, or with resize and a
    // side of 3 pixels or less.
    int LoadFromFile(const QString& path, bool resize, int32_t width, int32_t height);
    // The picture as PNG into the record's data and size; 0 for no record, a record whose
    // data or size is set already, no picture or one that does not encode.
    int EncodePng(CellBinaryRec* rec) const;

    int32_t id = -1;               // the picture's id in the database; -1 when new
    std::unique_ptr<QImage> image; // null when no picture is held
    double time = 0;               // program time of the picture
    QString name;
};
