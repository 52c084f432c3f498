#pragma once

#include "graphs/tabs/TabFrameWnd.h"

#include <QImage>

#include <memory>

class I_Db;

// A box that shows a picture stored in the database, by name, stretched or at its own ratio.
class CTabImage : public CTabFrameWnd {
public:
    static constexpr int kCmdKeepRatioOn = 3;
    static constexpr int kCmdKeepRatioOff = 4;
    static constexpr int kCmdSelectImage = 5;
    static constexpr int kCmdInfo = 9;

    CTabImage(const platform::ui::RECT& rect, CTab* page);
    ~CTabImage() override;

    void SetImageName(const QString& name);
    const QString& GetImageName() const { return imageName; }
    void SetKeepRatio(bool keep) { keepRatio = keep ? 1 : 0; }
    bool GetKeepRatio() const { return keepRatio != 0; }
    bool IsImageLoaded() const { return imageLoaded != 0; }
    const QImage& GetImage() const { return image; }

    // Sizes the box to its picture at the page's top left.
    void FitToImage();
    // The text of the image information.
    QString GetInfoText() const;

    void Draw(platform::ui::Dc* dc, const platform::ui::RECT& rect) override;
    int Edit() override;
    void BuildContextMenu(CSubMenu& menu) override;
    int OnBoxCommand(int id) override;

    // The picture chooser the tests replace: the database, the id of the current picture (-1
    // for none), the parent; answers the chosen id, or -1 on Cancel.
    using ImageChooser = int (*)(I_Db* db, int currentId, QWidget* parent);
    static void SetImageChooser(ImageChooser chooser);

protected:
    int32_t GetProtocolType() const override { return 2; }
    QString GetProtocolText() override { return imageName; }
    int32_t GetProtocolFlags() const override { return keepRatio ? 1 : 0; }

private:
    I_Db* GetDb() const;
    bool LoadImage();

    QString imageName;
    uint8_t keepRatio = 0;
    uint8_t imageLoaded = 0;
    QImage image;
    std::unique_ptr<CSubMenu> m_keepRatioMenu;
};
