// The setup dialog's layout: every page, group, text and control with its caption, hint, items
// and first state, in creation order.
#include "setup/setup_dialog.h"

namespace zelt::config {
namespace {

using K = ControlKind;
using SV = std::string_view;

// Every page gets the same box, the page control's place in the client area, and an empty parent;
// the view tells pages apart by name and order. The remaining fields keep their defaults, so a
// page starts visible and enabled.
constexpr ControlSpec Page(SV name, SV caption) {
  return {name, K::Page, "", kPageControlBox, caption};
}
// Fills the fields by position, so `visible` lands after caption, hint, items and the initial
// value, which are given as empty and 0. Only groups that share a place with another start hidden:
// the German-mount group over the fork-mount group, and the two German-mount help groups over the
// fork-mount help group.
constexpr ControlSpec Group(SV name, SV parent, Box box, SV caption, bool visible = true) {
  return {name, K::Group, parent, box, caption, {}, {}, 0, visible};
}
// Built the same way as Group. The named labels are the texts whose caption changes at run time,
// such as the firmware labels under each axis and the calculator's result labels; LabelTubeOuest
// starts hidden because it sits on LabelTubeEst's place.
constexpr ControlSpec Label(SV name, SV parent, Box box, SV caption, bool visible = true) {
  return {name, K::Label, parent, box, caption, {}, {}, 0, visible};
}
// A text with an empty name is a label with no role: nothing looks it up by name, and it is always
// visible. Its appearance can still change through the Bold, Italic and Colour modifiers on the
// returned copy.
constexpr ControlSpec Text(SV parent, Box box, SV caption) {
  return Label("", parent, box, caption);
}
// The caption stays empty; the hint and the starting text go to their own fields. The two
// visibility flags and the three zero spin bounds are spelled out only to reach `text`, which
// comes after them in ControlSpec. For example, EditResolAlpha passes an empty hint and "360", so
// it starts holding 360 teeth.
constexpr ControlSpec Edit(SV name, SV parent, Box box, SV hint, SV text = {}) {
  return {name, K::Edit, parent, box, "", hint, {}, 0, true, true, 0, 0, 0, text};
}
// A number edit gets no caption, hint, items or starting text. Its value is held by the NbreEdit
// the dialog attaches to it. Only visibility and enabled state are chosen here.
constexpr ControlSpec Number(SV name, SV parent, Box box, bool visible = true,
                             bool enabled = true) {
  // The PEC grid's twelve edits are created disabled. NbreEditPortSerieForced is created hidden
  // because it shares its place with the port drop-down.
  return {name, K::NumberEdit, parent, box, "", {}, {}, 0, visible, enabled};
}
// `selected` becomes the initial item index, -1 meaning none. `items` is a single '|'-separated
// string that the dialog splits. For example, ComboBox_Accel with kAccelItems and 1 starts on
// "modérée", its second item. ComboBoxNumCOM starts with no items and nothing selected.
constexpr ControlSpec Combo(SV name, SV parent, Box box, SV items, int selected, SV hint = {}) {
  return {name, K::ComboBox, parent, box, "", hint, items, selected};
}
// The bool is stored as the shared `initial` field, 1 for checked and 0 for not, since that field
// also serves as the radio index and the spin value.
constexpr ControlSpec Check(SV name, SV parent, Box box, SV caption, bool checked, SV hint = {}) {
  return {name, K::CheckBox, parent, box, caption, hint, {}, checked ? 1 : 0};
}
// The caption heads the group box and `items` holds one button per '|'-separated part. The items
// are laid out in one column unless `.Columns(n)` follows, as on the mount-type and
// hand-controller choices that sit in two.
constexpr ControlSpec Radio(SV name, SV parent, Box box, SV caption, SV items, int selected) {
  return {name, K::RadioGroup, parent, box, caption, {}, items, selected};
}
// `initial` is left at 0, so every spin starts at 0. Each range in the table contains 0: for
// example, SpinEdit_Angle_horaire_critique_Est goes from -360 to 0, and
// SpinEdit_Declinaison_critique_Ouest from -90 to 90. `step` is the amount one click of the arrows
// moves the value.
constexpr ControlSpec Spin(SV name, SV parent, Box box, int min, int max, int step, SV hint = {}) {
  return {name, K::SpinEdit, parent, box, "", hint, {}, 0, true, true, min, max, step};
}
// An image carries only its name, place and visibility. The pictures that alternate take the same
// box, with one of each pair hidden, for example Image_meridien under Image_antimeridien and
// Image_Pied_HemisphereSud under Image_Pied.
constexpr ControlSpec Image(SV name, SV parent, Box box, bool visible = true) {
  return {name, K::Image, parent, box, "", {}, {}, 0, visible};
}
// `enabled` is the last positional field set. Button_Utiliser is the one created disabled, with
// "Transférer les résultats…" as its hint. Which button is the default and which is the cancel
// button is marked afterwards with .Default() and .Cancel(), not here.
constexpr ControlSpec Button(SV name, SV parent, Box box, SV caption, SV hint = {},
                             bool enabled = true) {
  // The items field stays empty and the initial value stays 0, because a button holds no state of
  // its own.
  return {name, K::Button, parent, box, caption, hint, {}, 0, true, enabled};
}

// The hint shared by the five speed edits of each axis group, ten edits in all.
constexpr SV kSpeedHint = "upas/sec";
// The hint of Edit_Resol_AD and Edit_Resol_DEC.
constexpr SV kResolHint = "upas/tour";
// The hint of the "Inverse" check box of each axis, CheckBox_DIR_AD and CheckBox_DIR_DEC.
constexpr SV kDirHint = "Sélectionner en fonction du sens du guidage";
// The four acceleration choices, index 0 to 3. Each axis's drop-down is created on index 1.
constexpr SV kAccelItems = "douce|modérée|forte|brusque";

// An axis group: the speeds and the resolution in a first row of columns, the acceleration,
// the rotation and the firmware in a second; each column headed by its caption.
#define AXIS_GROUP(group, suffix)                                                         \
  Text(group, {8, 16, 72, 13}, "Vit. guide"),                                             \
      Edit("Edit_V_Guidage" suffix, group, {8, 30, 70, 21}, kSpeedHint),                  \
      Text(group, {84, 16, 72, 13}, "Vit. Corr. +"),                                      \
      Edit("Edit_V_Corr_P" suffix, group, {84, 30, 70, 21}, kSpeedHint),                  \
      Text(group, {160, 16, 72, 13}, "Vit. Corr -"),                                      \
      Edit("Edit_V_Corr_M" suffix, group, {160, 30, 70, 21}, kSpeedHint),                 \
      Text(group, {236, 16, 72, 13}, "Vit. Centre"),                                      \
      Edit("Edit_V_Point_L" suffix, group, {236, 30, 70, 21}, kSpeedHint),                \
      Text(group, {312, 16, 72, 13}, "Vit. Pointe"),                                      \
      Edit("Edit_V_Point_R" suffix, group, {312, 30, 70, 21}, kSpeedHint),                \
      Text(group, {8, 56, 72, 13}, "Accel"),                                              \
      Combo("ComboBox_Accel" suffix, group, {8, 70, 90, 21}, kAccelItems, 1),             \
      Text(group, {388, 16, 72, 13}, "Résolution"),                                       \
      Edit("Edit_Resol" suffix, group, {388, 30, 70, 21}, kResolHint),                    \
      Text(group, {104, 56, 72, 13}, "Rotation"),                                         \
      Check("CheckBox_DIR" suffix, group, {104, 72, 72, 17}, "Inverse", false, kDirHint), \
      Text(group, {180, 56, 60, 13}, "Firmware:")

// A row of the PEC grid: its caption and the four terms.
#define PEC_ROW(row, caption, y)                                                     \
  Text("GroupBoxPEC", {10, y + 4, 128, 13}, caption),                                \
      Number("NbreEdit" row "_PEC_0", "GroupBoxPEC", {144, y, 80, 21}, true, false), \
      Number("NbreEdit" row "_PEC_1", "GroupBoxPEC", {230, y, 80, 21}, true, false), \
      Number("NbreEdit" row "_PEC_2", "GroupBoxPEC", {316, y, 80, 21}, true, false), \
      Number("NbreEdit" row "_PEC_3", "GroupBoxPEC", {402, y, 80, 21}, true, false)

// Short names for the four groups that the longest runs of lines below name as parent. They must
// match the names those groups are created under, since children find their parent only through
// this string.
constexpr SV kAide1 = "GroupBox_aide_allemande1";
// Second help group, placed below the first at y 188 on the "Aide" page; the first takes y 0 to
// 186.
constexpr SV kAide2 = "GroupBox_aide_allemande2";
// The warning group of the German-mount pointing options; its caption is coloured red through
// Colour(kRedText).
constexpr SV kWarn = "GroupBox_Avertissement";
// Holds the four critical hour-angle and declination spins, each followed by its unit text.
constexpr SV kCritical = "GroupBoxParametresCritiques";

// In the table, each page and group comes before the controls that name it, so a view creating
// them in order always finds the parent already made. AXIS_GROUP expands to 17 entries per axis.
// Their names come from string-literal joining, for example "Edit_V_Guidage" "_AD" becomes
// "Edit_V_Guidage_AD", which matches the suffix scheme AxisControls uses. The firmware label
// follows each group at {180, 74}, just below the "Firmware:" text at y 56. Each PEC_ROW adds five
// entries: the row caption at y+4, so that row 62 puts the text at 66 to line up with the 21-pixel
// edits, and four number edits under the column headings at x 144, 230, 316 and 402. Pairs that
// share one box are told apart only by visibility.
constexpr ControlSpec kLayout[] = {
    // "Paramètres"
    Page("TabSheetParametres", "Paramètres"),
    Group("GroupBoxAD", "TabSheetParametres", {4, 4, 532, 100}, "Ascension Droite"),
    AXIS_GROUP("GroupBoxAD", "_AD"),
    Label("LabelFirmwareAD", "GroupBoxAD", {180, 74, 60, 13}, "inconnu"),
    Group("GroupBoxDEC", "TabSheetParametres", {4, 108, 532, 100}, "Déclinaison"),
    AXIS_GROUP("GroupBoxDEC", "_DEC"),
    Label("LabelFirmwareDEC", "GroupBoxDEC", {180, 74, 60, 13}, "inconnu"),
    Text("GroupBoxDEC", {250, 56, 274, 39},
         "Pour une monture Allemande, la rotation est définie pour un tube à l'ouest du pied, "
         "et donc visant à l'est."),
    Radio("RadioGroupTypeMonture", "TabSheetParametres", {4, 212, 264, 42}, "Type de monture",
          "à fourche|« Allemande »", 0)
        .Columns(2),
    Radio("RadioGroup_Raquette", "TabSheetParametres", {272, 212, 264, 42}, "Type de raquette",
          "« Valméca »|« Canadienne »", 0)
        .Columns(2),
    Group("GroupBoxEprom", "TabSheetParametres", {4, 258, 264, 52}, "Eprom ZELT"),
    Button("Button_Lire", "GroupBoxEprom", {10, 18, 75, 25}, "&Lire",
           "Lire les paramètres dans ZELT"),
    Button("Button_Ecrire", "GroupBoxEprom", {93, 18, 75, 25}, "&Ecrire",
           "Ecrire les paramètres dans ZELT"),
    Group("GroupBoxFichier", "TabSheetParametres", {272, 258, 264, 52}, "Fichier de sauvegarde"),
    Button("Button_Sauver", "GroupBoxFichier", {10, 18, 75, 25}, "&Sauver",
           "Sauver les paramètres dans un fichier"),
    Button("Button_Charger", "GroupBoxFichier", {93, 18, 75, 25}, "&Charger",
           "Charger les paramètres à partir d'un fichier"),

    // "Pointage": the fork-mount group and the German-mount group take the same place.
    Page("TabSheetPointage", "Pointage"),
    Group("GroupBoxMontureFourche", "TabSheetPointage", {4, 4, 532, 330}, "Monture à fourche"),
    Radio("RadioGroupAlgorithmePointage", "GroupBoxMontureFourche", {8, 18, 396, 60},
          "Algorithme de pointage : ",
          "Pointage rapide : rotation libre autour de l'axe horaire|"
          "Interdire, au pointage, le franchissement de l'antiméridien",
          0),
    Image("Image_antimeridien", "GroupBoxMontureFourche", {412, 18, 112, 112}),
    Image("Image_meridien", "GroupBoxMontureFourche", {412, 18, 112, 112}, false),
    Group("GroupBoxMontureAllemande", "TabSheetPointage", {4, 4, 532, 330},
          "Monture « allemande » (consulter la fiche d'aide)", false),
    Group("GroupBoxEtatTelescope", "GroupBoxMontureAllemande", {8, 16, 262, 116},
          "État actuel du télescope"),
    Radio("RadioGroupEtatTelescope", "GroupBoxEtatTelescope", {8, 16, 124, 44}, "",
          " Retourné| Non retourné", 0),
    Label("LabelTubeEst", "GroupBoxEtatTelescope", {8, 62, 124, 13}, "(Tube à l'Est)"),
    Label("LabelTubeOuest", "GroupBoxEtatTelescope", {8, 62, 124, 13}, "(Tube à l'Ouest)", false),
    Image("Image_Zenith_Est", "GroupBoxEtatTelescope", {136, 14, 120, 56}, false),
    Image("Image_Zenith_Ouest", "GroupBoxEtatTelescope", {136, 14, 120, 56}, false),
    Image("Image_Pied", "GroupBoxEtatTelescope", {136, 72, 120, 40}),
    Image("Image_Pied_HemisphereSud", "GroupBoxEtatTelescope", {136, 72, 120, 40}, false),
    Group("GroupBoxParametresPointage", "GroupBoxMontureAllemande", {8, 136, 262, 84},
          "Paramètres du pointage"),
    Text("GroupBoxParametresPointage", {8, 18, 150, 13}, "Angle horaire de"),
    Text("GroupBoxParametresPointage", {8, 31, 150, 13}, "retournement au pointage"),
    Spin("SpinEdit_Angle_horaire_Retournement", "GroupBoxParametresPointage", {162, 20, 50, 21}, 0,
         0, 15),
    Text("GroupBoxParametresPointage", {216, 24, 42, 13}, "minutes"),
    Text("GroupBoxParametresPointage", {8, 50, 150, 13}, "Rayon de déplacement"),
    Text("GroupBoxParametresPointage", {8, 63, 150, 13}, "sans retournement"),
    Spin("SpinEdit_Rayon_minimal", "GroupBoxParametresPointage", {162, 52, 50, 21}, 0, 360, 10),
    Text("GroupBoxParametresPointage", {216, 56, 42, 13}, "degrés"),
    Group(kCritical, "GroupBoxMontureAllemande", {276, 16, 248, 134}, "Paramètres critiques"),
    Text(kCritical, {8, 16, 132, 26}, "Angle horaire critique Ouest"),
    Spin("SpinEdit_Angle_horaire_critique_Ouest", kCritical, {144, 18, 46, 21}, 0, 360, 15),
    Text(kCritical, {194, 22, 46, 13}, "minutes"),
    Text(kCritical, {8, 44, 132, 26}, "Déclinaison critique Ouest"),
    Spin("SpinEdit_Declinaison_critique_Ouest", kCritical, {144, 46, 46, 21}, -90, 90, 10,
         "Télescope à l'Ouest, contrepoids à l'Est"),
    Text(kCritical, {194, 50, 46, 13}, "degrés"),
    Text(kCritical, {8, 72, 132, 26}, "Angle horaire critique Est"),
    Spin("SpinEdit_Angle_horaire_critique_Est", kCritical, {144, 74, 46, 21}, -360, 0, 15),
    Text(kCritical, {194, 78, 46, 13}, "minutes"),
    Text(kCritical, {8, 100, 132, 26}, "Déclinaison critique Est"),
    Spin("SpinEdit_Declinaison_critique_Est", kCritical, {144, 102, 46, 21}, -90, 90, 10,
         "Télescope à l'Est, contrepoids à l'Ouest"),
    Text(kCritical, {194, 106, 46, 13}, "degrés"),
    Radio("RadioGroup_retournement", "GroupBoxMontureAllemande", {272, 154, 256, 42},
          "Autoriser les retournements sur ordre ?", "Oui|Non", 0)
        .Columns(2),
    Group(kWarn, "GroupBoxMontureAllemande", {8, 224, 516, 100}, "Avertissement").Colour(kRedText),
    Image("Image_Avertissement", kWarn, {8, 18, 32, 32}),
    Text(kWarn, {48, 18, 460, 26},
         "Le retournement du télescope est réalisé par un pointage à nouveau là où l'on se "
         "trouve déjà.")
        .Colour(kGreenText),
    Text(kWarn, {48, 46, 460, 26},
         "Cette option est incompatible avec le calibrage astrométrique et les observations "
         "automatiques..")
        .Colour(kRedText),
    Text(kWarn, {48, 78, 120, 13}, "Dans ce cas, cocher "),
    Text(kWarn, {168, 78, 24, 13}, "Non").Bold(),
    Text(kWarn, {192, 78, 264, 13}, "pour interdire les retournements sur ordre."),

    // "Aide": the fork-mount group, or the two German-mount groups, one text a line.
    Page("TabSheetAide", "Aide"),
    Group("GroupBox_aide_fourche", "TabSheetAide", {2, 0, 536, 40},
          "Pas d'aide pour les montures à fourche..."),
    Group(kAide1, "TabSheetAide", {2, 0, 536, 186}, "Paramètres critiques", false),
    Text(kAide1, {8, 14, 520, 13}, "L'angle horaire critique Ouest").Bold().Colour(kRedText),
    Text(kAide1, {8, 27, 520, 13},
         "est l'angle horaire maximal à l'Ouest du méridien, pour lequel on peut"),
    Text(kAide1, {8, 40, 520, 13},
         "atteindre toutes les déclinaisons, télescope non retourné (Tube à l'Ouest du pied)."),
    Text(kAide1, {8, 53, 520, 13}, "La déclinaison critique Ouest").Bold().Colour(kRedText),
    Text(kAide1, {8, 66, 520, 13},
         "est la déclinaison à partir de laquelle le pointage au delà de l'angle horaire"),
    Text(kAide1, {8, 79, 520, 13},
         "critique Ouest ne peut plus se faire si le télescope n'est pas retourné"),
    Text(kAide1, {8, 92, 520, 13}, "L'angle horaire critique Est").Bold().Colour(kRedText),
    Text(kAide1, {8, 105, 520, 13},
         "est l'angle horaire minimal à l'Est du méridien, pour lequel on peut atteindre"),
    Text(kAide1, {8, 118, 520, 26},
         "toutes les déclinaisons, télescope retourné (Tube à l'Est du pied). Cet angle est "
         "négatif."),
    Text(kAide1, {8, 144, 520, 13}, "La déclinaison critique Est").Bold().Colour(kRedText),
    Text(kAide1, {8, 157, 520, 13},
         "est la déclinaison à partir de laquelle le pointage en deçà de l'angle horaire"),
    Text(kAide1, {8, 170, 520, 13},
         "critique Est ne peut plus se faire si le télescope est retourné."),
    Group(kAide2, "TabSheetAide", {2, 188, 536, 150}, "Paramètres du pointage", false),
    Text(kAide2, {8, 14, 520, 13}, "L'angle horaire de retournement au pointage")
        .Bold()
        .Colour(kRedText),
    Text(kAide2, {8, 27, 332, 13}, "est l'angle horaire à partir duquel le pointage se fait"),
    Text(kAide2, {344, 27, 52, 13}, "a priori").Italic(),
    Text(kAide2, {8, 40, 520, 13},
         "dans un état retourné, le tube du télescope se trouvant alors à l'Est du pied."),
    Text(kAide2, {8, 53, 520, 26},
         "Remarque : l'angle horaire de retournement au pointage est obligatoirement compris "
         "entre les deux angles")
        .Colour(kGreenText),
    Text(kAide2, {8, 79, 520, 26},
         "horaires critiques. (Cette contrainte est imposée de telle sorte que le pointage "
         "n'échoue jamais.)")
        .Colour(kGreenText),
    Text(kAide2, {8, 105, 520, 13}, "Le rayon de déplacement sans retournement")
        .Bold()
        .Colour(kRedText),
    Text(kAide2, {8, 118, 520, 13}, "permet d'imposer des pointages successifs"),
    Text(kAide2, {8, 131, 520, 13},
         "sans retournements sauf dépassement de ce rayon et sauf pénétration en zone "
         "critique."),

    // "Calcul"
    Page("TabSheetCalcul", "Calcul"),
    Group("GroupBoxRoueDentee", "TabSheetCalcul", {4, 4, 200, 76}, "Roue dentée (Nbre de Dents)"),
    Text("GroupBoxRoueDentee", {10, 24, 40, 13}, "Alpha"),
    Edit("EditResolAlpha", "GroupBoxRoueDentee", {56, 20, 60, 21}, {}, "360"),
    Text("GroupBoxRoueDentee", {10, 50, 40, 13}, "Delta"),
    Edit("EditResolDelta", "GroupBoxRoueDentee", {56, 46, 60, 21}, {}, "360"),
    Button("Button_Evaluer", "TabSheetCalcul", {216, 12, 75, 25}, "&Evaluer"),
    Button("Button_Actuel", "TabSheetCalcul", {299, 12, 75, 25}, "&Actuel"),
    Button("Button_Utiliser", "TabSheetCalcul", {382, 12, 75, 25}, "&Utiliser",
           "Transférer les résultats dans la fenêtre des paramètres", false),
    Group("GroupBoxResultats", "TabSheetCalcul", {4, 84, 532, 226}, "Résultats "),
    Text("GroupBoxResultats", {10, 18, 60, 13}, "Alpha").Bold(),
    Label("LabelResolAlpha", "GroupBoxResultats", {20, 34, 500, 13}, "Résolution codeur = "),
    Label("LabelVitSid", "GroupBoxResultats", {20, 50, 500, 13}, "Vit. Sidérale = "),
    Label("Label2VitCorrAlpha", "GroupBoxResultats", {20, 66, 500, 13}, "Vit. Correction = "),
    Label("LabelVitPointLentAlpha", "GroupBoxResultats", {20, 82, 500, 13},
          "Vit. Pointage Lente  = "),
    Label("LabelVitPointRapideAlpha", "GroupBoxResultats", {20, 98, 500, 13},
          "Vit. Pointage Rapide = "),
    Text("GroupBoxResultats", {10, 118, 60, 13}, "Delta").Bold(),
    Label("LabelResolDelta", "GroupBoxResultats", {20, 134, 500, 13}, "Résolution codeur = "),
    Label("LabelVitGuidage", "GroupBoxResultats", {20, 150, 500, 13}, "Vit. guidage = "),
    Label("Label2VitCorrDelta", "GroupBoxResultats", {20, 166, 500, 13}, "Vit. Correction = "),
    Label("LabelVitPointLentDelta", "GroupBoxResultats", {20, 182, 500, 13},
          "Vit. Pointage Lente  = "),
    Label("LabelVitPointRapideDelta", "GroupBoxResultats", {20, 198, 500, 13},
          "Vit. Pointage Rapide  = "),

    // "Coordonnées": one line each for the longitude, the latitude and the altitude.
    Page("TabSheetCoordonnees", "Coordonnées"),
    Text("TabSheetCoordonnees", {8, 8, 524, 26},
         "Ces informations sont importantes pour le retournement de la monture allemande "
         "hémisphere Sud/Nord"),
    Text("TabSheetCoordonnees", {8, 52, 60, 13}, "Longitude"),
    Number("NbreEditLongDeg", "TabSheetCoordonnees", {72, 48, 40, 21}),
    Text("TabSheetCoordonnees", {114, 52, 8, 13}, "°"),
    Number("NbreEditLongMin", "TabSheetCoordonnees", {124, 48, 32, 21}),
    Text("TabSheetCoordonnees", {158, 52, 6, 13}, "'"),
    Number("NbreEditLongSec", "TabSheetCoordonnees", {166, 48, 32, 21}),
    Text("TabSheetCoordonnees", {200, 52, 6, 13}, "."),
    Number("NbreEditLongSec100", "TabSheetCoordonnees", {208, 48, 32, 21}),
    Check("CheckBoxEast", "TabSheetCoordonnees", {252, 50, 50, 17}, "Est", false),
    Text("TabSheetCoordonnees", {8, 82, 60, 13}, "Latitude"),
    Number("NbreEditLatDeg", "TabSheetCoordonnees", {72, 78, 40, 21}),
    Text("TabSheetCoordonnees", {114, 82, 8, 13}, "°"),
    Number("NbreEditLatMin", "TabSheetCoordonnees", {124, 78, 32, 21}),
    Text("TabSheetCoordonnees", {158, 82, 6, 13}, "'"),
    Number("NbreEditLatSec", "TabSheetCoordonnees", {166, 78, 32, 21}),
    Text("TabSheetCoordonnees", {200, 82, 6, 13}, "."),
    Number("NbreEditLatSec100", "TabSheetCoordonnees", {208, 78, 32, 21}),
    Check("CheckBoxSouth", "TabSheetCoordonnees", {252, 80, 50, 17}, "Sud", false),
    Text("TabSheetCoordonnees", {8, 112, 60, 13}, "Altitude"),
    Number("NbreEditAltitude", "TabSheetCoordonnees", {72, 108, 60, 21}),
    Text("TabSheetCoordonnees", {136, 112, 40, 13}, "mètres"),
    Button("ButtonApplyLatLong", "TabSheetCoordonnees", {72, 142, 75, 25}, "Appliquer"),

    // "Jeux mécaniques"
    Page("TabSheetJeux", "Jeux mécaniques"),
    Check("CheckBoxActivateBacklash", "TabSheetJeux", {8, 8, 270, 17},
          "Activer la correction des jeux mécaniques", true),
    Group("GroupBox_Parametres_Correction_Jeux", "TabSheetJeux", {4, 32, 532, 200}, "Paramètres"),
    Text("GroupBox_Parametres_Correction_Jeux", {10, 22, 54, 13}, "Valeur : "),
    Number("NbreEditBacklash", "GroupBox_Parametres_Correction_Jeux", {66, 18, 50, 21}),
    Text("GroupBox_Parametres_Correction_Jeux", {122, 22, 90, 13}, "minutes d'arc."),
    Text("GroupBox_Parametres_Correction_Jeux", {10, 50, 204, 13},
         "Pause avant une correction de jeu"),
    Combo("ComboBoxPauseBacklash", "GroupBox_Parametres_Correction_Jeux", {218, 46, 60, 21},
          "0s|1s|2s|3s|4s|5s", 0),
    Radio("RadioGroup_Mode_Correction_Delta", "GroupBox_Parametres_Correction_Jeux",
          {10, 78, 512, 112}, "Mode de correction de jeu en déclinaison",
          "Pas de correction de jeu en déclinaison|"
          "Correction de jeu en déclinaison lors d'un déplacement vers le Nord|"
          "Correction de jeu en déclinaison lors d'un déplacement vers le Sud|"
          "Correction de jeu en déclinaison lors d'un déplacement vers le Zénith|"
          "Correction de jeu en déclinaison lors d'un déplacement vers l'Horizon",
          0),

    // "Port COM (avancé)": the converter's picture at the right of the two groups.
    Page("TabSheetPortCOM", "Port COM (avancé)"),
    Group("GroupBoxOptionsPort", "TabSheetPortCOM", {4, 4, 532, 252},
          "Options avancées de port COM"),
    Image("Image_Convertisseur", "GroupBoxOptionsPort", {372, 18, 152, 224}),
    Group("GroupBoxVidage", "GroupBoxOptionsPort", {8, 18, 356, 110}, "Vidage du port COM"),
    Check("CheckBoxPurgCOMM", "GroupBoxVidage", {8, 18, 340, 40},
          "Activer la fonction PURGECOMM au lieu de FLUSHFILEBUFFERS dans les communiciations "
          "sur le port série.",
          false),
    Text("GroupBoxVidage", {8, 62, 340, 39},
         "Attention avec les MOXA (ou autres convertisseurs RS232-Ethernet), il faut leur "
         "activer le \"Fast Flush\" pour utiliser PURGECOMM, voir image ici ->"),
    Group("GroupBoxTimeOut", "GroupBoxOptionsPort", {8, 134, 356, 108},
          "TimeOut (temps de max d'attente)"),
    Text("GroupBoxTimeOut", {8, 22, 276, 13}, "Temps maximum d'écriture avant \"timeout\" en ms"),
    Number("NumberEditWriteTimeOutms", "GroupBoxTimeOut", {288, 18, 56, 21}),
    Text("GroupBoxTimeOut", {8, 48, 276, 13}, "Temps maximum de lecture avant \"timeout\" en ms"),
    Number("NumberEditReadTimeoutMs", "GroupBoxTimeOut", {288, 44, 56, 21}),
    Text("GroupBoxTimeOut", {8, 74, 340, 26},
         "Une valeur trop courte peut faire couper prématurement la communication avec ZELT II"),

    // "King et PEC": the PEC terms in a grid, one column per harmonic.
    Page("TabSheetKingPEC", "King et PEC"),
    Group("GroupBoxKing", "TabSheetKingPEC", {4, 4, 532, 44}, "King"),
    Check("CheckBoxActivateKing", "GroupBoxKing", {10, 18, 240, 17},
          "Activation de la poursuite de King", false),
    Group("GroupBoxPEC", "TabSheetKingPEC", {4, 52, 532, 150}, "PEC"),
    Check("CheckBoxActivatePEC", "GroupBoxPEC", {10, 18, 140, 17}, "Activation du PEC", false),
    Text("GroupBoxPEC", {144, 44, 80, 13}, "Fondamentale"),
    Text("GroupBoxPEC", {230, 44, 80, 13}, "Harmonique 1"),
    Text("GroupBoxPEC", {316, 44, 80, 13}, "Harmonique 2"),
    Text("GroupBoxPEC", {402, 44, 80, 13}, "Harmonique 3"),
    PEC_ROW("Periode", "Période (sec d'arc)", 62),
    PEC_ROW("Phase", "Phase (sec d'arc)", 88),
    PEC_ROW("Amplitude", "Amplitude (sec d'arc)", 114),

    // The bottom strip. The drop-down and the forced port's edit take the same place.
    Check("CheckBoxLogFile", "", {288, 400, 264, 17}, "Activer le fichier journal de débug (LOG)",
          false),
    Button("Button1", "", {392, 428, 75, 25}, "&OK").Default(),
    Button("Button2", "", {475, 428, 75, 25}, "&Annuler").Cancel(),
    Group("GroupBoxPortSerie", "", {4, 396, 280, 61}, "Port de communication série RS232"),
    Text("GroupBoxPortSerie", {10, 20, 160, 13}, "Numéro du port Série RS232"),
    Combo("ComboBoxNumCOM", "GroupBoxPortSerie", {174, 16, 50, 21}, "", -1).MaxLength(1),
    Number("NbreEditPortSerieForced", "GroupBoxPortSerie", {174, 16, 50, 21}, false),
    Check("CheckBoxAutoCOM", "GroupBoxPortSerie", {10, 40, 250, 17},
          "Rechercher port série automatiquement", true),
};

#undef AXIS_GROUP
#undef PEC_ROW

}  // namespace

// Returns a view over the static array, so the span stays valid for the whole run. Its length is
// the array's element count, taken from the initializer after the macros expand.
std::span<const ControlSpec> SetupDialogLayout() {
  return kLayout;
}

}  // namespace zelt::config
