#pragma once

#include "platform/ui/Dialog.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>

class CBranch;
class CTreeImage;

// The picture area of the image page: white, with the held picture fitted and centred, or
// the "not selected" text.
class CTreeImageArea : public QWidget {
public:
    explicit CTreeImageArea(CTreeImage* page) : m_pPage(page) {}

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CTreeImage* m_pPage;
};

// The "Item Image" tab of the tree-item dialog for a single machine or point: the item's
// photo, chosen from a JPEG or PNG file or removed; the images table and the item's image id
// change only in SaveToItem.
class CTreeImage : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    static constexpr int IDD = 17138;
    static constexpr int IDC_SELECT = 2212;
    static constexpr int IDC_REMOVE = 1032;
    static constexpr int IDC_FRAME = 2213;

    CTreeImage(platform::ui::Dialog* parent, CBranch* item);
    ~CTreeImage() override;

    // Stores the change: a new picture is stored first, and only then is the old one deleted
    // and the item pointed at the new one; true.
    bool SaveToItem();

    void OnSelect();
    void OnRemove();

    // The picture area: white, the picture at the largest size that keeps its aspect, centred.
    void DrawArea(QPainter& painter, const QSize& area) const;
    // Where the picture of that size is drawn in the area.
    static QRect FittedRect(const QSize& picture, const QSize& area);

    const QImage* GetPicture() const { return m_pPicture.get(); }
    const QString& GetChosenPath() const { return m_Path; }
    int32_t GetStartImageId() const { return m_StartImageId; }
    CTreeImageArea* GetArea() const { return m_pArea; }

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;

private:
    static const platform::ui::DialogTemplate* Template();

    platform::ui::Dialog* m_pParent; // not owned
    CBranch* m_pItem;                // not owned
    int32_t m_StartImageId = 0;
    std::unique_ptr<QImage> m_pPicture;
    QString m_Path;
    // Set by Remove, cleared by a successful Select: only then may Save delete the stored
    // picture, even one that could not be read.
    bool m_bRemoved = false;
    CTreeImageArea* m_pArea = nullptr;
    bool m_bInitialised = false;
};
