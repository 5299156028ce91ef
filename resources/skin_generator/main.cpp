// vantor-skin-generator SKIN_DIR BUILTIN_DIR
//
// Draws every picture the skin manifest lists: the skin folders' pictures
// under SKIN_DIR (the png/english/ folder beside the program, with Config/,
// Custom/ and MacroManagement/), the built-in pictures into BUILTIN_DIR with
// builtin.qrc, the resource list that compiles them into the program under
// the prefix "/builtin". Pictures are opaque, at the manifest's sizes, and the
// same byte for byte on every run.
#include <QDir>
#include <QGuiApplication>
#include <QSaveFile>
#include <QString>
#include <cstdio>
#include <string>

#include "families.h"
#include "palette.h"
#include "toolkit/skin_manifest.h"

namespace vantor::skins {
namespace {

using F = SkinFolder;
using Paint = QImage (*)(QSize);

// The artwork of each picture the manifest names.
struct Artwork {
  // A picture is identified by folder and name together: the same name, such as
  // button-close-normal.png, appears under several folders, each with its own artwork.
  SkinFolder folder;
  // Points at string literals or builtin constants that live for the whole program, so the view
  // never dangles.
  std::string_view name;
  // Called with the manifest's size for the picture; the capture-free lambdas in the table convert
  // to this plain function pointer.
  Paint paint;
};

// clang-format off
const Artwork kArtwork[] = {
    {F::kMain, "main.png", MainBackgroundPicture},
    {F::kMain, "button-help-normal.png", [](QSize s) { return TitleButtonPicture(s, TitleButton::kHelp, Hover::kNormal); }},
    {F::kMain, "button-help-over.png", [](QSize s) { return TitleButtonPicture(s, TitleButton::kHelp, Hover::kOver); }},
    {F::kMain, "button-min-normal.png", [](QSize s) { return TitleButtonPicture(s, TitleButton::kMinimise, Hover::kNormal); }},
    {F::kMain, "button-min-over.png", [](QSize s) { return TitleButtonPicture(s, TitleButton::kMinimise, Hover::kOver); }},
    {F::kMain, "button-close-normal.png", [](QSize s) { return TitleButtonPicture(s, TitleButton::kClose, Hover::kNormal); }},
    {F::kMain, "button-close-over.png", [](QSize s) { return TitleButtonPicture(s, TitleButton::kClose, Hover::kOver); }},
    {F::kMain, "logo.png", LogoPicture},
    {F::kMain, "kb_BK.png", [](QSize s) { return KeyboardPicture(s, false); }},
    {F::kMain, "kb_hl.png", [](QSize s) { return KeyboardPicture(s, true); }},
    {F::kMain, "button-cancel-normal.png", [](QSize s) { return BottomButtonPicture(s, Hover::kNormal); }},
    {F::kMain, "button-cancel-over.png", [](QSize s) { return BottomButtonPicture(s, Hover::kOver); }},
    {F::kMain, "Config.png", ProfileButtonPicture},
    {F::kMain, "itemBK.png", [](QSize s) { return SectionHeaderPicture(s, Section::kLight); }},
    {F::kMain, "LEDEffect_open.png", LightOpenPicture},
    {F::kMain, "Light_Item.png", EffectFieldPicture},
    {F::kMain, "freq.png", SpeedRowsPicture},
    {F::kMain, "Direction-T-Enable.png", [](QSize s) { return DirectionButtonPicture(s, Direction::kUp, true); }},
    {F::kMain, "Direction-T-Disable.png", [](QSize s) { return DirectionButtonPicture(s, Direction::kUp, false); }},
    {F::kMain, "Direction-B-Enable.png", [](QSize s) { return DirectionButtonPicture(s, Direction::kDown, true); }},
    {F::kMain, "Direction-B-Disable.png", [](QSize s) { return DirectionButtonPicture(s, Direction::kDown, false); }},
    {F::kMain, "Direction-L-Enable.png", [](QSize s) { return DirectionButtonPicture(s, Direction::kLeft, true); }},
    {F::kMain, "Direction-L-Disable.png", [](QSize s) { return DirectionButtonPicture(s, Direction::kLeft, false); }},
    {F::kMain, "Direction-R-Enable.png", [](QSize s) { return DirectionButtonPicture(s, Direction::kRight, true); }},
    {F::kMain, "Direction-R-Disable.png", [](QSize s) { return DirectionButtonPicture(s, Direction::kRight, false); }},
    {F::kMain, "Enable.png", [](QSize s) { return SwitchMarkPicture(s, true, kColumn); }},
    {F::kMain, "Disable.png", [](QSize s) { return SwitchMarkPicture(s, false, kColumn); }},
    {F::kMain, "MacroManagementBK.png", MacroPanelPicture},
    {F::kMain, "MacroButton3.png", MacroButtonPicture},
    {F::kMain, "gamemode_Close.png", [](QSize s) { return SectionHeaderPicture(s, Section::kGameMode); }},
    {F::kMain, "gamemode_open.png", GameModeOpenPicture},
    {F::kMain, "responsetime_close.png", [](QSize s) { return SectionHeaderPicture(s, Section::kResponseTime); }},
    {F::kMain, "responsetime_open.png", ResponseTimeOpenPicture},
    {F::kMain, "reportrate_Close.png", [](QSize s) { return SectionHeaderPicture(s, Section::kReportRate); }},
    {F::kMain, "reportrate_Open.png", ReportRateOpenPicture},
    {F::kMain, "Thumb.png", ThumbPicture},
    {F::kMain, "HelpWindow.png", HelpWindowPicture},

    {F::kConfig, "Config.png", ProfileWindowPicture},
    {F::kConfig, "button-close-normal.png", ProfileCloseButtonPicture},
    {F::kConfig, "New.png", [](QSize s) { return ProfileCommandPicture(s, ProfileButton::kNew); }},
    {F::kConfig, "Delete.png", [](QSize s) { return ProfileCommandPicture(s, ProfileButton::kDelete); }},

    {F::kCustom, "Custom_BK.png", KeyMapBackgroundPicture},
    {F::kCustom, "button-close-normal.png", [](QSize s) { return KeyMapCloseButtonPicture(s, Hover::kNormal); }},
    {F::kCustom, "button-close-over.png", [](QSize s) { return KeyMapCloseButtonPicture(s, Hover::kOver); }},
    {F::kCustom, "large_button.png", TabButtonPicture},
    {F::kCustom, "single_combine_option.png", TabStripPicture},
    {F::kCustom, "Enable.png", [](QSize s) { return SwitchMarkPicture(s, true, KeyMapPanelColour()); }},
    {F::kCustom, "enable.png", [](QSize s) { return SwitchMarkPicture(s, true, KeyMapPanelColour()); }},
    {F::kCustom, "Disable.png", [](QSize s) { return SwitchMarkPicture(s, false, KeyMapPanelColour()); }},
    {F::kCustom, "button-cancel-normal.png", [](QSize s) { return KeyMapButtonPicture(s, false, Hover::kNormal); }},
    {F::kCustom, "button-cancel-over.png", [](QSize s) { return KeyMapButtonPicture(s, false, Hover::kOver); }},
    {F::kCustom, "button-save-normal.png", [](QSize s) { return KeyMapButtonPicture(s, true, Hover::kNormal); }},
    {F::kCustom, "button-save-over.png", [](QSize s) { return KeyMapButtonPicture(s, true, Hover::kOver); }},
    {F::kCustom, "Advanced.png", PathBoxPicture},
    {F::kCustom, "view.png", [](QSize s) { return BrowseButtonPicture(s, Hover::kNormal); }},
    {F::kCustom, "view02.png", [](QSize s) { return BrowseButtonPicture(s, Hover::kOver); }},
    {F::kCustom, "cursor.png", TabCursorPicture},
    {F::kCustom, "Macro_BK.png", AdvancePanelPicture},

    {F::kMacroManagement, "MacroManagement.png", MacroWindowPicture},
    {F::kMacroManagement, "Record-normal.png", [](QSize s) { return RecordButtonPicture(s, Hover::kNormal); }},
    {F::kMacroManagement, "Record-over.png", [](QSize s) { return RecordButtonPicture(s, Hover::kOver); }},
    {F::kMacroManagement, "Pane.png", [](QSize s) { return CheckBoxPicture(s, false); }},
    {F::kMacroManagement, "PaneMakingTick.png", [](QSize s) { return CheckBoxPicture(s, true); }},
    {F::kMacroManagement, "button-new-normal.png", [](QSize s) { return MacroCommandPicture(s, Hover::kNormal); }},
    {F::kMacroManagement, "button-new-over.png", [](QSize s) { return MacroCommandPicture(s, Hover::kOver); }},

    {F::kBuiltIn, builtin::kTrackEmpty, [](QSize s) { return TrackPicture(s, false); }},
    {F::kBuiltIn, builtin::kTrackFilled, [](QSize s) { return TrackPicture(s, true); }},
    {F::kBuiltIn, builtin::kThumb, ThumbPicture},
    {F::kBuiltIn, builtin::kTreePlus, [](QSize s) { return TreeMarkPicture(s, TreeMark::kPlus); }},
    {F::kBuiltIn, builtin::kTreeMinus, [](QSize s) { return TreeMarkPicture(s, TreeMark::kMinus); }},
    {F::kBuiltIn, builtin::kListBackground, ListBackgroundPicture},
    {F::kBuiltIn, builtin::kArrowDown, [](QSize s) { return LineIconPicture(s, LineIcon::kArrowDown); }},
    {F::kBuiltIn, builtin::kArrowUp, [](QSize s) { return LineIconPicture(s, LineIcon::kArrowUp); }},
    {F::kBuiltIn, builtin::kClock, [](QSize s) { return LineIconPicture(s, LineIcon::kClock); }},
    {F::kBuiltIn, builtin::kAppIcon16, AppIconPicture},
    {F::kBuiltIn, builtin::kAppIcon32, AppIconPicture},
    {F::kBuiltIn, builtin::kAppIcon48, AppIconPicture},
    {F::kBuiltIn, builtin::kAppIcon256, AppIconPicture},
};
// clang-format on

QString ToQString(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// Linear scan that returns the first entry whose folder and name both match, or nullptr; names
// compare case-sensitively, so "Enable.png" and "enable.png" are separate entries.
const Artwork* FindArtwork(const SkinPicture& picture) {
  for (const Artwork& art : kArtwork) {
    if (art.folder == picture.folder && art.name == picture.name) return &art;
  }
  return nullptr;
}

// Prints with the program's prefix and always returns false, so callers can report and fail in one
// `return Fail(...)`.
bool Fail(const QString& what) {
  std::fprintf(stderr, "vantor-skin-generator: %s\n", qPrintable(what));
  return false;
}

// QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed open,
// short write or failed commit leaves any earlier file at the path untouched.
bool WriteFile(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    return Fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
  }
  return true;
}

// Most significant byte first, as PNG stores integers: 640 (0x280) becomes 00 00 02 80.
void AppendBigEndian(QByteArray& out, quint32 value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.append(char((value >> shift) & 0xFF));
}

// The PNG checksum (CRC-32, reflected, polynomial 0xEDB88320).
quint32 Crc32(const QByteArray& bytes) {
  // The register starts at all ones and is inverted at the end, as the PNG checksum requires.
  quint32 crc = 0xFFFFFFFF;
  for (const char byte : bytes) {
    crc ^= quint8(byte);
    // `0U - (crc & 1)` is all ones when the low bit is set and zero otherwise, so the polynomial
    // is XORed in exactly when a 1 bit is shifted out, without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0U - (crc & 1)));
  }
  return ~crc;
}

// A chunk is length, type, data, checksum; the length counts only the data, while the checksum
// covers the four type bytes followed by the data, so type must point at four characters.
void AppendChunk(QByteArray& png, const char* type, const QByteArray& data) {
  AppendBigEndian(png, quint32(data.size()));
  const QByteArray typed = QByteArray(type, 4) + data;
  png += typed;
  AppendBigEndian(png, Crc32(typed));
}

// An opaque picture as an 8-bit RGB PNG whose rows are stored unfiltered:
// for this flat artwork it is as small as with adaptive filtering (what
// QImage::save chooses) and decodes in about half the time, which the
// program's start-up waits for.
QByteArray EncodePng(const QImage& picture) {
  // RGB32 makes every scan line a run of 32-bit QRgb values and drops any alpha, which the
  // colour-type-2 header below relies on.
  const QImage image = picture.convertToFormat(QImage::Format_RGB32);
  QByteArray rows;
  // Each row is one filter byte plus three bytes per pixel: a 58-pixel-wide picture gives 175
  // bytes per row.
  rows.reserve(image.height() * (1 + 3 * image.width()));
  for (int y = 0; y < image.height(); ++y) {
    rows.append('\0');  // filter type None
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      rows.append(char(qRed(line[x])));
      rows.append(char(qGreen(line[x])));
      rows.append(char(qBlue(line[x])));
    }
  }
  QByteArray header;
  AppendBigEndian(header, quint32(image.width()));
  AppendBigEndian(header, quint32(image.height()));
  header.append("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter set, not interlaced
  // The fixed eight-byte PNG signature that every PNG file starts with.
  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  AppendChunk(png, "IHDR", header);
  // Level 9 is qCompress's strongest compression; only the zlib stream after the length prefix
  // belongs in the IDAT data.
  AppendChunk(png, "IDAT", qCompress(rows, 9).mid(4));  // qCompress puts the length before the zlib stream
  // An empty IEND chunk: a zero length, the type, and the checksum of the four type bytes alone.
  AppendChunk(png, "IEND", {});
  return png;
}

bool WritePicture(const QString& path, const QImage& image) { return WriteFile(path, EncodePng(image)); }

// Every artwork entry must be a manifest picture: the manifest is the list.
bool ArtworkMatchesManifest() {
  // Once set false, ok stays false, but the loop goes on, so one run reports every unlisted entry,
  // not just the first.
  bool ok = true;
  for (const Artwork& art : kArtwork) {
    if (FindSkinPicture(art.folder, art.name) == nullptr) {
      ok = Fail(QStringLiteral("artwork for %1, which the skin manifest does not list")
                    .arg(ToQString(art.name)));
    }
  }
  return ok;
}

bool Generate(const QString& skin_dir, const QString& builtin_dir) {
  // Checked before any directory is made, so a table that names a picture the manifest lacks
  // writes nothing at all.
  if (!ArtworkMatchesManifest()) return false;
  // mkpath creates missing parents and succeeds when the directory already exists.
  for (const QString& dir : {skin_dir, builtin_dir}) {
    if (!QDir().mkpath(dir)) return Fail(QStringLiteral("cannot create %1").arg(dir));
  }
  QString qrc = QStringLiteral("<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/builtin\">\n");
  // The manifest decides which pictures are drawn and in what order; with ArtworkMatchesManifest
  // this means every manifest entry needs artwork and every artwork entry a manifest entry.
  for (const SkinPicture& picture : SkinManifest()) {
    const Artwork* art = FindArtwork(picture);
    const QString name = ToQString(picture.name);
    if (art == nullptr) return Fail(QStringLiteral("no artwork for %1").arg(name));
    const QSize size(picture.size.width, picture.size.height);
    // Converted to RGB32 here so the size check and the encoder see an opaque picture.
    const QImage image = art->paint(size).convertToFormat(QImage::Format_RGB32);
    // Painters receive the size but their result is still checked; a mismatch stops the run before
    // anything for this picture is written.
    if (image.size() != size) return Fail(QStringLiteral("%1 came out at the wrong size").arg(name));

    QString folder;
    if (picture.folder == SkinFolder::kBuiltIn) {
      folder = builtin_dir + QLatin1Char('/');
      qrc += QStringLiteral("  <file>%1</file>\n").arg(name);
    } else {
      // The picture's name is appended straight after this folder below, so the path
      // SkinFolderPath gives must end with a separator or be empty.
      folder = skin_dir + QLatin1Char('/') + ToQString(SkinFolderPath(picture.folder));
    }
    // Made per picture because each skin folder gets its own subdirectory under SKIN_DIR.
    if (!QDir().mkpath(folder)) return Fail(QStringLiteral("cannot create %1").arg(folder));
    // Stops at the first failed write; pictures written before it stay on disk and builtin.qrc is
    // not written.
    if (!WritePicture(folder + name, image)) return false;
  }
  qrc += QStringLiteral("</qresource>\n</RCC>\n");
  // Written only after every picture succeeded, so the resource list never names a file this run
  // failed to produce.
  return WriteFile(builtin_dir + QStringLiteral("/builtin.qrc"), qrc.toUtf8());
}

}  // namespace
}  // namespace vantor::skins

// Exits with 2 on a wrong argument count, 1 when generation fails and 0 when every picture and the
// resource list were written.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vantor-skin-generator SKIN_DIR BUILTIN_DIR\n");
    return 2;
  }
  // Fonts need a GUI application; no display is needed to draw into images.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt sees only the program name, not the two directories; app_argc must outlive app because
  // QGuiApplication keeps a reference to it.
  int app_argc = 1;
  QGuiApplication app(app_argc, argv);
  // Decoded with the local 8-bit encoding, as the shell passes paths.
  const QString skin_dir = QString::fromLocal8Bit(argv[1]);
  const QString builtin_dir = QString::fromLocal8Bit(argv[2]);
  return vantor::skins::Generate(skin_dir, builtin_dir) ? 0 : 1;
}
