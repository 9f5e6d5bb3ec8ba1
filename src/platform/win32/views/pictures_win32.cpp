// Each picture is drawn in its own design box (units, y downwards) that is scaled uniformly
// into the control's area and centred there, so the drawings stay sharp at any size; the
// design boxes have about the shape of the boxes the dialogs give them, and a picture's
// background fills the whole box. Texts never go below kMinTextPixels, whatever the scale.
#include "platform/win32/views/pictures.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "platform/win32/wide_text.h"

namespace zelt::platform::views {
namespace {

constexpr COLORREF kInk = RGB(40, 40, 40);
constexpr COLORREF kPaper = RGB(255, 255, 255);
constexpr COLORREF kSky = RGB(225, 236, 250);
constexpr COLORREF kMetal = RGB(150, 155, 165);
constexpr COLORREF kTube = RGB(235, 235, 240);
constexpr COLORREF kRed = RGB(200, 30, 30);
constexpr COLORREF kGreen = RGB(20, 150, 50);
constexpr COLORREF kBlue = RGB(30, 80, 190);
constexpr COLORREF kYellow = RGB(250, 205, 40);
constexpr COLORREF kDark = RGB(70, 70, 70);
constexpr double kPi = 3.14159265358979323846;
constexpr int kMinTextPixels = 10;

struct Point {
  double x, y;
};

// A GDI object selected into the canvas for one scope, deleted after it is deselected.
class Selected {
 public:
  Selected(HDC dc, HGDIOBJ object) : dc_(dc), object_(object), old_(SelectObject(dc, object)) {}
  ~Selected() {
    SelectObject(dc_, old_);
    DeleteObject(object_);
  }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;

 private:
  HDC dc_;
  HGDIOBJ object_;
  HGDIOBJ old_;
};

// The design box mapped into the area: uniform scale, centred.
class Canvas {
 public:
  Canvas(HDC dc, const RECT& area, double designWidth, double designHeight) : dc_(dc) {
    const double w = area.right - area.left;
    const double h = area.bottom - area.top;
    scale_ = std::min(w / designWidth, h / designHeight);
    left_ = area.left + (w - designWidth * scale_) / 2;
    top_ = area.top + (h - designHeight * scale_) / 2;
  }

  POINT At(Point p) const {
    return {static_cast<LONG>(std::lround(left_ + p.x * scale_)),
            static_cast<LONG>(std::lround(top_ + p.y * scale_))};
  }
  int Size(double units) const {
    return std::max(1, static_cast<int>(std::lround(units * scale_)));
  }

  Selected Pen(COLORREF color, double width, int style = PS_SOLID) const {
    return Selected(dc_, CreatePen(style, style == PS_SOLID ? Size(width) : 1, color));
  }
  Selected Brush(COLORREF color) const { return Selected(dc_, CreateSolidBrush(color)); }

  void Line(Point a, Point b, COLORREF color, double width, int style = PS_SOLID) const {
    const Selected pen = Pen(color, width, style);
    const POINT pa = At(a), pb = At(b);
    MoveToEx(dc_, pa.x, pa.y, nullptr);
    LineTo(dc_, pb.x, pb.y);
  }

  void Polyline(std::initializer_list<Point> points, COLORREF color, double width) const {
    const Selected pen = Pen(color, width);
    bool first = true;
    for (Point p : points) {
      const POINT q = At(p);
      if (first)
        MoveToEx(dc_, q.x, q.y, nullptr);
      else
        LineTo(dc_, q.x, q.y);
      first = false;
    }
  }

  void Polygon(std::initializer_list<Point> points, COLORREF fill, COLORREF edge,
               double width) const {
    const Selected pen = Pen(edge, width);
    const Selected brush = Brush(fill);
    POINT q[16];
    int n = 0;
    for (Point p : points)
      if (n < 16) q[n++] = At(p);
    ::Polygon(dc_, q, n);
  }

  void Box(Point a, Point b, COLORREF fill, COLORREF edge, double width) const {
    Polygon({a, {b.x, a.y}, b, {a.x, b.y}}, fill, edge, width);
  }

  void Disc(Point centre, double radius, COLORREF fill, COLORREF edge, double width) const {
    const Selected pen = Pen(edge, width);
    const Selected brush = Brush(fill);
    const POINT a = At({centre.x - radius, centre.y - radius});
    const POINT b = At({centre.x + radius, centre.y + radius});
    Ellipse(dc_, a.x, a.y, b.x + 1, b.y + 1);
  }

  // An arc of the circle from angle `from` to `to` (degrees, 0 to the right, counter-clockwise
  // as seen on the screen), with an arrow head at `to`.
  void ArcArrow(Point centre, double radius, double from, double to, COLORREF color,
                double width) const {
    const int steps = 48;
    const Selected pen = Pen(color, width);
    Point last{};
    for (int i = 0; i <= steps; ++i) {
      const double a = (from + (to - from) * i / steps) * kPi / 180;
      last = {centre.x + radius * std::cos(a), centre.y - radius * std::sin(a)};
      const POINT q = At(last);
      if (i == 0)
        MoveToEx(dc_, q.x, q.y, nullptr);
      else
        LineTo(dc_, q.x, q.y);
    }
    const double a = to * kPi / 180;
    const double sense = to > from ? 1 : -1;
    // The tangent in the sense of travel, on screen coordinates (y downwards).
    const Point tangent{-std::sin(a) * sense, -std::cos(a) * sense};
    const Point normal{-tangent.y, tangent.x};
    const double head = 5;
    Polygon({last,
             {last.x - tangent.x * head + normal.x * head * 0.6,
              last.y - tangent.y * head + normal.y * head * 0.6},
             {last.x - tangent.x * head - normal.x * head * 0.6,
              last.y - tangent.y * head - normal.y * head * 0.6}},
            color, color, 0.5);
  }

  enum class Align { Left, Centre, Right };
  // One line of text whose baseline box starts at `at` (top of the text), in design units.
  void Text(Point at, const std::string& text, double height, COLORREF color, bool bold = false,
            Align align = Align::Centre) const {
    LOGFONTW font{};
    font.lfHeight = -std::max(Size(height), kMinTextPixels);
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = ANTIALIASED_QUALITY;
    lstrcpyW(font.lfFaceName, L"Tahoma");
    const Selected f(dc_, CreateFontIndirectW(&font));
    SetTextColor(dc_, color);
    SetBkMode(dc_, TRANSPARENT);
    const POINT p = At(at);
    UINT flags = TA_TOP | TA_NOUPDATECP;
    flags |= align == Align::Left ? TA_LEFT : align == Align::Right ? TA_RIGHT : TA_CENTER;
    SetTextAlign(dc_, flags);
    const std::wstring wide = Wide(text);
    TextOutW(dc_, p.x, p.y, wide.c_str(), static_cast<int>(wide.size()));
  }

 private:
  HDC dc_;
  double scale_ = 1;
  double left_ = 0;
  double top_ = 0;
};

// The hour circle seen from the celestial pole: the meridian at the top, the anti-meridian at
// the bottom, east to the left and west to the right (as the sky turns for the northern
// observer facing south).
void HourCircle(const Canvas& c, bool antimeridianForbidden) {
  const Point centre{60, 58};
  const double r = 38;
  c.Disc(centre, r, kSky, kInk, 1);
  c.Line({centre.x, centre.y - r - 4}, {centre.x, centre.y}, kInk, 1.2);
  c.Line({centre.x, centre.y}, {centre.x, centre.y + r + 4}, kDark, 1, PS_DOT);
  c.Disc(centre, 2.5, kInk, kInk, 0.5);
  c.Text({centre.x, 1}, "Méridien", 8, kInk, true);
  c.Text({centre.x, centre.y + r + 2}, "Antiméridien", 8, antimeridianForbidden ? kRed : kInk,
         true);
  // East and west inside the circle's rim, above the start and target.
  c.Text({centre.x - r + 3, centre.y - 14}, "Est", 8, kInk, false, Canvas::Align::Left);
  c.Text({centre.x + r - 3, centre.y - 14}, "Ouest", 8, kInk, false, Canvas::Align::Right);
  // Start (a star low in the west) and target (low in the east).
  const double start = -35, target = 215;
  const auto on = [&](double deg) {
    return Point{centre.x + r * std::cos(deg * kPi / 180),
                 centre.y - r * std::sin(deg * kPi / 180)};
  };
  c.Disc(on(start), 3, kYellow, kInk, 0.6);
  c.Disc(on(target), 3, kYellow, kInk, 0.6);
  if (antimeridianForbidden) {
    // A barrier across the anti-meridian; the slew goes the long way, over the meridian.
    c.Line({centre.x - 7, centre.y + r - 2}, {centre.x + 7, centre.y + r + 6}, kRed, 2.2);
    c.Line({centre.x - 7, centre.y + r + 6}, {centre.x + 7, centre.y + r - 2}, kRed, 2.2);
    c.ArcArrow(centre, r - 8, start, target, kBlue, 1.6);
  } else {
    // Free rotation: the short way, across the anti-meridian.
    c.ArcArrow(centre, r - 8, start, target - 360, kBlue, 1.6);
  }
}

// A German mount seen from the south: pier, head, counterweight bar and the tube pointing at
// the zenith on one side of the pier.
void GermanMount(const Canvas& c, bool tubeEast) {
  c.Line({0, 74}, {140, 74}, kInk, 1.2);  // the ground
  c.Box({64, 44}, {76, 74}, kMetal, kInk, 1);
  c.Polygon({{54, 74}, {64, 66}, {76, 66}, {86, 74}}, kMetal, kInk, 1);
  c.Box({60, 36}, {80, 44}, kDark, kInk, 1);  // the mount head
  const double side = tubeEast ? -1 : 1;      // east is to the left
  const double tubeX = 70 + side * 22;
  // The declination bar, with the counterweight on the other side.
  c.Line({70 - side * 30, 40}, {tubeX, 40}, kInk, 2.2);
  c.Disc({70 - side * 28, 40}, 5, kDark, kInk, 1);
  // The tube, pointing up.
  c.Box({tubeX - 6, 12}, {tubeX + 6, 50}, kTube, kInk, 1.2);
  c.Box({tubeX - 7, 9}, {tubeX + 7, 14}, kDark, kInk, 1);
  c.Line({tubeX, 1}, {tubeX, 8}, kBlue, 1, PS_DOT);
  c.Text({3, 58}, "Est", 8, kInk, true, Canvas::Align::Left);
  c.Text({137, 58}, "Ouest", 8, kInk, true, Canvas::Align::Right);
  // Beside the tube's top, on the pier's side.
  c.Text({tubeX - side * 9, 1}, "Zénith", 8, kBlue, false,
         tubeEast ? Canvas::Align::Left : Canvas::Align::Right);
}

// The pier seen from the side, the polar axis raised towards the visible pole; the pole's side
// of the ground is named in red.
void PierFoot(const Canvas& c, bool north) {
  c.Line({0, 54}, {150, 54}, kInk, 1.2);
  c.Box({69, 30}, {81, 54}, kMetal, kInk, 1);
  c.Polygon({{59, 54}, {69, 46}, {81, 46}, {91, 54}}, kMetal, kInk, 1);
  const double sense = north ? 1 : -1;  // the north is to the right in this view
  const Point base{75, 30};
  const Point tip{75 + sense * 34, 10};
  c.Line(base, tip, kDark, 3);
  c.Line(tip, {75 + sense * 48, 3}, kBlue, 1, PS_DOT);
  c.Disc({75 + sense * 50, 3}, 2.5, kYellow, kInk, 0.6);
  c.Text({3, 40}, north ? "Sud" : "Nord", 8, north ? kInk : kRed, true, Canvas::Align::Left);
  c.Text({147, 40}, north ? "Nord" : "Sud", 8, north ? kRed : kInk, true, Canvas::Align::Right);
}

void WarningSign(const Canvas& c) {
  c.Polygon({{50, 6}, {94, 86}, {6, 86}}, kYellow, kInk, 4);
  c.Box({46, 30}, {54, 62}, kInk, kInk, 0.5);
  c.Disc({50, 73}, 4.5, kInk, kInk, 0.5);
}

void TrafficLight(const Canvas& c, bool red) {
  c.Box({36, 4}, {64, 96}, kDark, kInk, 1.5);
  c.Box({47, 96}, {53, 110}, kMetal, kInk, 1);
  const COLORREF off = RGB(95, 95, 95);
  c.Disc({50, 20}, 10, red ? kRed : off, kInk, 1);
  c.Disc({50, 50}, 10, off, kInk, 1);
  c.Disc({50, 80}, 10, red ? off : kGreen, kInk, 1);
}

// The settings a serial-to-network converter needs, drawn as its settings page: each setting's
// name above its value.
void ConverterSettings(const Canvas& c) {
  c.Box({1, 1}, {149, 221}, RGB(240, 240, 240), kInk, 1);
  c.Box({1, 1}, {149, 30}, kBlue, kInk, 1);
  c.Text({75, 3}, "Convertisseur", 9, kPaper, true);
  c.Text({75, 16}, "RS232 - Ethernet", 9, kPaper, true);
  struct Row {
    const char* name;
    const char* value;
  };
  const Row rows[] = {{"Mode", "TCP Server"},
                      {"Port TCP", "4001"},
                      {"Vitesse", "19200 bauds"},
                      {"Format", "8 bits, N, 1"},
                      {"Contrôle de flux", "aucun"}};
  double y = 34;
  for (const Row& row : rows) {
    c.Text({8, y}, row.name, 9, kInk, false, Canvas::Align::Left);
    c.Box({8, y + 13}, {142, y + 27}, kPaper, kDark, 0.6);
    c.Text({12, y + 14}, row.value, 9, kInk, false, Canvas::Align::Left);
    y += 31;
  }
  // The option that PURGECOMM needs, framed in red.
  c.Box({6, y + 1}, {110, y + 21}, kPaper, kRed, 1.4);
  c.Box({11, y + 6}, {21, y + 16}, kPaper, kInk, 0.6);
  c.Polyline({{12.5, y + 11}, {15.5, y + 14}, {20, y + 7}}, kInk, 1.2);
  c.Text({26, y + 4}, "Fast Flush", 9, kInk, true, Canvas::Align::Left);
}

}  // namespace

bool DrawPicture(HDC dc, const RECT& area, std::string_view name) {
  struct Design {
    std::string_view name;
    double width, height;
    COLORREF background;
  };
  static constexpr Design kDesigns[] = {
      {"Image_antimeridien", 120, 112, kPaper},
      {"Image_meridien", 120, 112, kPaper},
      {"Image_Zenith_Est", 140, 80, kSky},
      {"Image_Zenith_Ouest", 140, 80, kSky},
      {"Image_Pied", 150, 60, kSky},
      {"Image_Pied_HemisphereSud", 150, 60, kSky},
      {"Image_Avertissement", 100, 92, kPaper},
      {"Image_Convertisseur", 150, 222, kPaper},
      {"Image_FeuRouge", 100, 112, kPaper},
      {"Image_FeuVert", 100, 112, kPaper},
  };
  const Design* design = nullptr;
  for (const Design& d : kDesigns)
    if (d.name == name) design = &d;
  if (design == nullptr || area.right <= area.left || area.bottom <= area.top) return false;

  const int saved = SaveDC(dc);
  {
    const HBRUSH paper = CreateSolidBrush(design->background);
    FillRect(dc, &area, paper);
    DeleteObject(paper);
  }
  IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
  const Canvas c(dc, area, design->width, design->height);
  if (name == "Image_antimeridien" || name == "Image_meridien")
    HourCircle(c, name == "Image_meridien");
  else if (name == "Image_Zenith_Est" || name == "Image_Zenith_Ouest")
    GermanMount(c, name == "Image_Zenith_Est");
  else if (name == "Image_Pied" || name == "Image_Pied_HemisphereSud")
    PierFoot(c, name == "Image_Pied");
  else if (name == "Image_Avertissement")
    WarningSign(c);
  else if (name == "Image_Convertisseur")
    ConverterSettings(c);
  else
    TrafficLight(c, name == "Image_FeuRouge");
  RestoreDC(dc, saved);
  return true;
}

}  // namespace zelt::platform::views
