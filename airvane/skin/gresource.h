// Pictures of the skin: CGdiPlusBitmap owns one decoded picture; GResource
// loads it from the library's PNG resources (or from any resource root: a
// folder with the same "<type>/<id>" layout, which tests use) and keeps the
// resource bytes while the picture lives.
//
// The library's pictures are compiled in with the Qt resource system as
// ":/PNG/<id>", ids 22000 to 22022.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <memory>

class CGdiPlusBitmap {
public:
    CGdiPlusBitmap() = default;
    virtual ~CGdiPlusBitmap() = default;
    CGdiPlusBitmap(const CGdiPlusBitmap&) = delete;
    CGdiPlusBitmap& operator=(const CGdiPlusBitmap&) = delete;

    void Empty() { m_pBitmap.reset(); }
    // The picture; null when none is loaded.
    const QImage* Bitmap() const { return m_pBitmap.get(); }

protected:
    std::unique_ptr<QImage> m_pBitmap;
};

class GResource : public CGdiPlusBitmap {
public:
    // The root of the library's own resources.
    static QString LibraryModule();
    // Where a resource lives under a root: "<root>/<type>/<id>".
    static QString ResourcePath(const QString& module, int id, const QString& type);

    // Releases a previous picture, then reads and decodes the resource.
    // False (nothing kept) when it is absent, empty or not a picture.
    bool Load(int id, const QString& type = QStringLiteral("PNG"), const QString& module = LibraryModule());
    void Empty();

private:
    QByteArray m_buffer;
};
