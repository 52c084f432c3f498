#pragma once

#include <QPushButton>

#include <memory>

class QImage;

// The picture with its opaque magenta (255, 0, 255) pixels made fully transparent.
QImage KeyOutMagenta(const QImage& picture);

// An owner-drawn button that shows one picture, fitted into the button with its aspect
// kept and centred; opaque magenta pixels are transparent, so the button's background shows
// through them. The pressed state draws the same.
class CImageButton : public QPushButton {
    Q_OBJECT
public:
    explicit CImageButton(QWidget* parent = nullptr);
    ~CImageButton() override;

    // Loads the picture from the program's resources (":/<type>/<id>"); false when the button
    // holds a picture already or the resource is missing.
    bool LoadImage(int resourceId, const QString& resourceType);
    bool LoadFromResource(int resourceId, const QString& resourceType) {
        return LoadImage(resourceId, resourceType);
    }

    // Takes the place of a dialog's placeholder control: same parent, geometry, id and
    // state; the placeholder is deleted. Null when there is no placeholder.
    static CImageButton* ReplaceControl(QWidget* placeholder);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<QImage> m_pPicture;
    std::unique_ptr<QImage> m_pKeyed; // the picture with its magenta made transparent
};
