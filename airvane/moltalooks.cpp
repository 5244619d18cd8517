#include "moltalooks.h"

#include "stylebutton.h"

#include <QWidget>

namespace {

const ARGB kOpaqueBlack = ArgbFromColorRef(MakeColorRef(0, 0, 0));
const ARGB kTransparentBlack = ArgbFromColorRef(0, MakeColorRef(0, 0, 0));

} // namespace

void AddBackgroundLayers(Style* look, const QRect& client)
{
    const int w = client.width();
    const int h = client.height();
    StyleLayer frame(0, 0, w, h);
    frame.AddFillRect(0, 0, w, h, kOpaqueBlack);
    frame.SetOuterBorder(1, kOpaqueBlack);
    look->AddLayer(frame);

    // The client area with its left edge one pixel further right, less
    // one pixel on every side.
    int left = client.left() + 1 + 1, top = client.top() + 1;
    int right = client.left() + w - 1, bottom = client.top() + h - 1;
    StyleLayer outer(left, top, right - left, bottom - top);
    outer.AddImage(PNG_OUTER_BACKGROUND);
    look->AddLayer(outer);

    left += 5;
    top += 10;
    right -= 5;
    bottom -= 10;
    StyleLayer inner(left, top, right - left, bottom - top);
    inner.AddImage(PNG_INNER_BACKGROUND);
    look->AddLayer(inner);
}

void AddLabelLayers(Style* look, const QRect& client, const std::vector<LabelPicture>& labels)
{
    // Left, top, right, bottom of the working rectangle; right and bottom
    // move one pixel inwards with every label.
    int left = client.left(), top = client.top();
    int right = client.left() + client.width(), bottom = client.top() + client.height();
    std::vector<int> layerOf;
    for (const LabelPicture& l : labels) {
        if (!l.label) {
            if (l.repeatOf >= 0 && size_t(l.repeatOf) < layerOf.size()) {
                const StyleLayer again = (*look)[layerOf[size_t(l.repeatOf)]];
                layerOf.push_back(look->AddLayer(again));
            } else {
                layerOf.push_back(-1);
            }
            continue;
        }
        const QRect r = l.label->geometry();
        left = r.left() + 1;
        top = r.top() + 1;
        right -= 1;
        bottom -= 1;
        StyleLayer layer(left, top, right - left, bottom - top);
        layer.AddImage(l.picture);
        layerOf.push_back(look->AddLayer(layer));
    }
}

void SetButtonLook(StyleButton* button, int picture)
{
    const int right = button->width() - 1;
    const int bottom = button->height() - 1;
    const ButtonLayers faces(0, 0, right, bottom, kTransparentBlack);
    StyleLayer image;
    image.SetRect(0, 0, right, bottom);
    image.AddImage(picture);
    Style look;
    look.AddLayer(StyleLayer::Combine(faces.Face(), image));
    // The derived hot look (the face brightened) stays: the pointer lights
    // the button up.
    button->SetStyles(look);
}
