#pragma once

#include "model/cells/CellBinaries.h"

// The cells' picture work over the Qt image library; the programs that show images and the
// tests register one with SetPictureCodec.
class CPictureCodecQt : public IPictureCodec {
public:
    bool LoadFileAsPng(const QString& path, bool resize, int32_t width, int32_t height,
                       QByteArray& png) override;
    bool WritePictureFile(const uint8_t* data, int32_t size, const QString& path,
                          const QByteArray& format) override;
    bool EncodeAsPng(const QByteArray& picture, QByteArray& png) override;
    bool WriteShrunkJpeg(const QByteArray& picture, int32_t maxSide, const QString& path) override;
    bool ReadPictureSize(const QString& path, int32_t& width, int32_t& height) override;
};

// A stored picture (any format the image library reads) as JPEG, for the cloud uploads.
bool EncodeJpegQt(const QByteArray& picture, QByteArray& jpeg);

// Registers one process-wide CPictureCodecQt as the cells' picture codec, and the JPEG
// encoder of the cloud uploads.
void RegisterQtPictureCodec();
