/*
 * Loads skin pictures from Qt resources: LibraryModule registers the compiled-in set and returns
 * the root ":", ResourcePath builds ":/type/id", and Load reads that file and decodes it into
 * m_pBitmap.
 */
#include "gresource.h"

#include <QFile>

// The compiled-in pictures live in a static library; naming their
// initialiser here keeps them linked into whatever uses the skin.
static void InitAirvaneResources()
{
    // The lambda runs only on the first call, so registration happens once.
    static const bool done = [] {
        Q_INIT_RESOURCE(airvane);
        return true;
    }();
    (void)done;
}

QString GResource::LibraryModule()
{
    InitAirvaneResources();
    return QStringLiteral(":");
}

QString GResource::ResourcePath(const QString& module, int id, const QString& type)
{
    // Module ":", id 22000 and type "PNG" give ":/PNG/22000".
    return module + QLatin1Char('/') + type + QLatin1Char('/') + QString::number(id);
}

bool GResource::Load(int id, const QString& type, const QString& module)
{
    // Emptied first, so any failure below leaves neither a buffer nor a bitmap.
    Empty();
    QFile file(ResourcePath(module, id, type));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    m_buffer = file.readAll();
    if (m_buffer.isEmpty()) {
        Empty();
        return false;
    }
    auto picture = std::make_unique<QImage>();
    if (!picture->loadFromData(m_buffer) || picture->isNull()) {
        Empty();
        return false;
    }
    // The bitmap is replaced only after a successful decode.
    m_pBitmap = std::move(picture);
    return true;
}

void GResource::Empty()
{
    CGdiPlusBitmap::Empty();
    m_buffer.clear();
}
