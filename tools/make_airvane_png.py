#!/usr/bin/python3
"""Draws Airvane's skin pictures (PNG resources 22000 to 22022) from scratch.

    /usr/bin/python3 tools/make_airvane_png.py [output folder]

Default output: resources/airvane/png next to this script's repository. Needs
Pillow and the DejaVu fonts (fonts-dejavu-core). The pictures are committed;
run this again only to change them.
"""
import math
import os
import sys

from PIL import Image, ImageDraw, ImageFilter, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "resources", "airvane", "png")
FONT_DIR = "/usr/share/fonts/truetype/dejavu"
BOLD = os.path.join(FONT_DIR, "DejaVuSans-Bold.ttf")
CONDENSED_BOLD = os.path.join(FONT_DIR, "DejaVuSansCondensed-Bold.ttf")

NAVY = (18, 42, 77)
LABEL_INK = (26, 54, 92, 255)
SCALE = 4  # supersampling of small pictures


def save(img, rid):
    path = os.path.join(OUT, str(rid) + ".png")
    img.save(path, optimize=True)
    print("wrote", path, img.size, img.mode)


def lerp(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(len(a)))


def vertical_gradient(size, top, bottom, mode="RGB"):
    w, h = size
    column = Image.new(mode, (1, h))
    for y in range(h):
        column.putpixel((0, y), lerp(top, bottom, y / max(1, h - 1)))
    return column.resize((w, h))


def outer_background():
    """22001, 800 x 600 RGB: deep blue with a soft light sweep."""
    w, h = 800, 600
    img = vertical_gradient((w, h), (34, 70, 120), (10, 24, 48))
    glow = Image.new("L", (w, h), 0)
    d = ImageDraw.Draw(glow)
    d.ellipse((-300, -420, 700, 260), fill=90)
    d.ellipse((380, 380, 1150, 900), fill=40)
    glow = glow.filter(ImageFilter.GaussianBlur(90))
    light = Image.new("RGB", (w, h), (120, 170, 230))
    img = Image.composite(light, img, glow)
    # thin diagonal lines, faint
    lines = Image.new("L", (w, h), 0)
    d = ImageDraw.Draw(lines)
    for x in range(-h, w, 22):
        d.line((x, h, x + h, 0), fill=14, width=1)
    img = Image.composite(Image.new("RGB", (w, h), (200, 220, 255)), img, lines)
    return img


def inner_background():
    """22000, 1494 x 952 RGBA: a light panel with rounded corners."""
    w, h = 1494, 952
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    # shadow
    shadow = Image.new("L", (w, h), 0)
    ImageDraw.Draw(shadow).rounded_rectangle((14, 20, w - 10, h - 6), radius=46, fill=110)
    shadow = shadow.filter(ImageFilter.GaussianBlur(9))
    img.paste(Image.new("RGBA", (w, h), (0, 0, 0, 255)), (0, 0), shadow)
    # panel body with a gentle gradient
    body = vertical_gradient((w, h), (250, 252, 255, 246), (226, 233, 243, 246), "RGBA")
    mask = Image.new("L", (w, h), 0)
    ImageDraw.Draw(mask).rounded_rectangle((6, 6, w - 14, h - 16), radius=44, fill=255)
    img.paste(body, (0, 0), mask)
    d = ImageDraw.Draw(img)
    # top accent band
    band = vertical_gradient((w - 20, 18), (66, 128, 204, 255), (38, 86, 150, 255), "RGBA")
    band_mask = Image.new("L", (w, h), 0)
    ImageDraw.Draw(band_mask).rounded_rectangle((6, 6, w - 14, 60), radius=44, fill=255)
    ImageDraw.Draw(band_mask).rectangle((6, 24, w - 14, 60), fill=0)
    img.paste(band.resize((w, h)), (0, 0), band_mask)
    d.rounded_rectangle((6, 6, w - 14, h - 16), radius=44, outline=(120, 150, 190, 255), width=3)
    return img


def fit_font(text, w, h, path):
    size = h * SCALE * 2
    while size > 4:
        font = ImageFont.truetype(path, size)
        box = font.getbbox(text)
        if box[2] - box[0] <= (w - 1) * SCALE and box[3] - box[1] <= (h - 1) * SCALE:
            return font
        size -= 1
    return ImageFont.truetype(path, 4)


def label(text, w, h, font=None, ink=LABEL_INK, path=CONDENSED_BOLD):
    """A text picture of exactly w x h pixels, left aligned, transparent."""
    big = Image.new("RGBA", (w * SCALE, h * SCALE), (0, 0, 0, 0))
    font = font or fit_font(text, w, h, path)
    box = font.getbbox(text)
    x = -box[0]
    y = (h * SCALE - (box[3] - box[1])) // 2 - box[1]
    ImageDraw.Draw(big).text((x, y), text, font=font, fill=ink)
    return big.resize((w, h), Image.LANCZOS)


def heading(text, w, h):
    """A section heading: a small bar and the text."""
    big = Image.new("RGBA", (w * SCALE, h * SCALE), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    bar = 4 * SCALE
    d.rounded_rectangle((0, 2 * SCALE, bar - SCALE, (h - 2) * SCALE), radius=SCALE, fill=(56, 118, 196, 255))
    font = fit_font(text, w - 6, h, BOLD)
    box = font.getbbox(text)
    d.text((bar + 2 * SCALE - box[0], (h * SCALE - (box[3] - box[1])) // 2 - box[1]), text, font=font,
           fill=LABEL_INK)
    return big.resize((w, h), Image.LANCZOS)


def button(text, top, bottom, icon=None):
    """242 x 64 RGBA face: a rounded, shaded plate with its word."""
    w, h = 242, 64
    s = 2
    big = Image.new("RGBA", (w * s, h * s), (0, 0, 0, 0))
    plate = vertical_gradient((w * s, h * s), top + (255,), bottom + (255,), "RGBA")
    mask = Image.new("L", (w * s, h * s), 0)
    ImageDraw.Draw(mask).rounded_rectangle((2 * s, 2 * s, (w - 3) * s, (h - 3) * s), radius=16 * s, fill=255)
    big.paste(plate, (0, 0), mask)
    d = ImageDraw.Draw(big)
    # gloss on the upper half
    gloss = Image.new("L", (w * s, h * s), 0)
    ImageDraw.Draw(gloss).rounded_rectangle((5 * s, 4 * s, (w - 6) * s, (h // 2) * s), radius=13 * s, fill=60)
    big = Image.composite(Image.new("RGBA", (w * s, h * s), (255, 255, 255, 255)), big, gloss)
    big.putalpha(mask)
    d = ImageDraw.Draw(big)
    d.rounded_rectangle((2 * s, 2 * s, (w - 3) * s, (h - 3) * s), radius=16 * s,
                        outline=lerp(bottom, (0, 0, 0), 0.35) + (255,), width=2 * s)
    font = ImageFont.truetype(BOLD, 26 * s)
    box = font.getbbox(text)
    tw = box[2] - box[0]
    gap = 0
    iw = 0
    if icon:
        iw = 26 * s
        gap = 10 * s
    x0 = (w * s - (tw + iw + gap)) // 2
    ty = (h * s - (box[3] - box[1])) // 2 - box[1]
    if icon:
        icon(d, x0, h * s // 2, iw)
    tx = x0 + iw + gap - box[0]
    d.text((tx + s, ty + s), text, font=font, fill=(0, 0, 0, 90))
    d.text((tx, ty), text, font=font, fill=(255, 255, 255, 255))
    return big.resize((w, h), Image.LANCZOS)


def icon_search(d, x, cy, size):
    r = size * 0.36
    cx, cy2 = x + r + 2, cy - size * 0.12
    d.ellipse((cx - r, cy2 - r, cx + r, cy2 + r), outline=(255, 255, 255, 255), width=size // 8)
    d.line((cx + r * 0.7, cy2 + r * 0.7, x + size, cy + size * 0.45), fill=(255, 255, 255, 255), width=size // 6)


def icon_check(d, x, cy, size):
    d.line((x, cy, x + size * 0.38, cy + size * 0.36, x + size, cy - size * 0.4), fill=(255, 255, 255, 255),
           width=size // 6, joint="curve")


def icon_cross(d, x, cy, size):
    h = size * 0.4
    w = size // 7
    d.line((x + 2, cy - h, x + size - 2, cy + h), fill=(255, 255, 255, 255), width=w)
    d.line((x + 2, cy + h, x + size - 2, cy - h), fill=(255, 255, 255, 255), width=w)


def icon_gear(d, x, cy, size):
    cx = x + size / 2
    r = size * 0.42
    for i in range(8):
        a = i * math.pi / 4
        d.line((cx, cy, cx + r * math.cos(a), cy + r * math.sin(a)), fill=(255, 255, 255, 255), width=size // 5)
    d.ellipse((cx - r * 0.72, cy - r * 0.72, cx + r * 0.72, cy + r * 0.72), fill=(255, 255, 255, 255))
    d.ellipse((cx - r * 0.3, cy - r * 0.3, cx + r * 0.3, cy + r * 0.3), fill=(70, 90, 120, 255))


def main():
    os.makedirs(OUT, exist_ok=True)
    save(inner_background(), 22000)
    save(outer_background(), 22001)
    save(button("EXIT", (214, 96, 86), (160, 48, 44), icon_cross), 22002)
    save(button("CONNECT", (78, 146, 224), (34, 90, 168), icon_search), 22003)
    save(button("SET", (70, 178, 142), (26, 120, 92), icon_check), 22004)
    save(button("OK", (78, 146, 224), (34, 90, 168), icon_check), 22020)
    save(button("ADVANCED", (124, 140, 166), (72, 86, 112), icon_gear), 22022)
    labels = [
        (22005, "AP NAME", 61, 10),
        (22006, "GATEWAY", 65, 10),
        (22008, "IP", 11, 10),
        (22009, "MAC ADDRESS", 97, 10),
        (22011, "PASSWORD", 73, 10),
        (22012, "PORT", 36, 10),
        (22013, "SECURITY", 67, 10),
        (22014, "SSID", 29, 10),
        (22015, "SUBNET", 54, 10),
        (22017, "WEP ENCRYPTION KEY", 132, 12),
        (22018, "CHANNEL", 64, 10),
        (22019, "Deep Scan", 69, 12),
        (22021, "Auto Socket Off", 100, 10),
    ]
    # The field labels share one letter size: the largest that fits them all
    # ("IP" is too narrow for it and uses its last pixel column too).
    common = min((fit_font(text, w, h, CONDENSED_BOLD) for _, text, w, h in labels if h == 10 and text != "IP"),
                 key=lambda f: f.size)
    for rid, text, w, h in labels:
        if text == "IP":
            save(label(text, w, h, fit_font(text, w + 1, h, CONDENSED_BOLD)), rid)
        else:
            save(label(text, w, h, common if h == 10 else None), rid)
    save(heading("Info", 41, 15), 22007)
    save(heading("Network Setting", 155, 16), 22010)
    save(heading("VCOM Port", 98, 17), 22016)


if __name__ == "__main__":
    main()
