// The setup dialog's layout: every page, group, text and control with its caption, hint, items
// and first state, in creation order.
#include "config/setup_dialog.h"

namespace zelt::config {
namespace {

using K = ControlKind;
using SV = std::string_view;

// Lays out the setup dialog as one constant table, kLayout, which SetupDialogLayout hands out as a
// span. Small constexpr builders fill a ControlSpec by position, so each kind sets only the fields
// it uses: name, kind, parent, caption, hint, items, a selection or check state, visibility,
// enabled state, spin range and step, and an edit's first text. A page, built here, has an empty
// parent and leaves every later field at the struct's defaults. Two macros stamp out repeated
// blocks: the rows of each axis group and the four-column rows of the PEC grid. Entries are listed
// in creation order, and as listed each page or group comes before every control that names it as
// parent; the bottom strip's controls have an empty parent, like the pages.
constexpr ControlSpec Page(SV name, SV caption) {
  return {name, K::Page, "", caption};
}
// The zeros and empty braces fill hint, items and selection only to reach the visibility slot by
// position. The "Monture allemande" group and the two German-mount help groups start hidden this
// way.
constexpr ControlSpec Group(SV name, SV parent, SV caption, bool visible = true) {
  return {name, K::Group, parent, caption, {}, {}, 0, visible};
}
// Same positional shape as Group. Used for captions the dialog rewrites, such as the firmware
// labels that start as "inconnu", and for labels that start hidden, such as "LabelTubeOuest".
constexpr ControlSpec Label(SV name, SV parent, SV caption, bool visible = true) {
  return {name, K::Label, parent, caption, {}, {}, 0, visible};
}
// Gives the label an empty name, so every static text in the table shares the same empty name.
// Names in kLayout are therefore not unique; only the named entries are distinct from one another.
constexpr ControlSpec Text(SV parent, SV caption) {
  return Label("", parent, caption);
}
// Visible and enabled are passed as true, and min, max and step as 0, only because the first text
// sits in the last positional slot. The tooth-count edits on "Calcul" use it to start at "360".
// The speed and resolution edits pass no text.
constexpr ControlSpec Edit(SV name, SV parent, SV hint, SV text = {}) {
  return {name, K::Edit, parent, "", hint, {}, 0, true, true, 0, 0, 0, text};
}
// A number edit has no caption or hint. The PEC grid passes enabled false, so its cells are shown
// but disabled. The forced port number passes visible false, so it starts hidden.
constexpr ControlSpec Number(SV name, SV parent, bool visible = true, bool enabled = true) {
  return {name, K::NumberEdit, parent, "", {}, {}, 0, visible, enabled};
}
// The items are one string with '|' between them, and `selected` is an item index counted from 0.
// For example, the Accel combos pass 1, which picks "modérée" from "douce|modérée|forte|brusque".
// The serial port combo has no items and passes -1.
constexpr ControlSpec Combo(SV name, SV parent, SV items, int selected, SV hint = {}) {
  return {name, K::ComboBox, parent, "", hint, items, selected};
}
// Stores the check state as 1 or 0 in the same slot that combos and radio groups use for their
// selected index. The backlash switch and the automatic port search start checked; every other
// check box starts unchecked.
constexpr ControlSpec Check(SV name, SV parent, SV caption, bool checked, SV hint = {}) {
  return {name, K::CheckBox, parent, caption, hint, {}, checked ? 1 : 0};
}
// The caption is the group's title and may be empty, as for "RadioGroupEtatTelescope". Items and
// selection follow the combo box's '|' and index-from-0 rules.
constexpr ControlSpec Radio(SV name, SV parent, SV caption, SV items, int selected) {
  return {name, K::RadioGroup, parent, caption, {}, items, selected};
}
// The range and step come after visible and enabled in the struct. The hour-angle spins step by 15
// minutes, and the degree spins step by 10. The critical East angle runs from -360 to 0 because
// that angle is negative. Under the settings table's Minutes form, pi/12 radians shows as pi/12 ×
// 720 / pi = 60.
constexpr ControlSpec Spin(SV name, SV parent, int min, int max, int step, SV hint = {}) {
  return {name, K::SpinEdit, parent, "", hint, {}, 0, true, true, min, max, step};
}
// An image carries only its name, its parent and whether it starts visible. "Image_meridien", the
// zenith images and the southern-hemisphere pier image start hidden.
constexpr ControlSpec Image(SV name, SV parent, bool visible = true) {
  return {name, K::Image, parent, "", {}, {}, 0, visible};
}
// The hint comes before the enabled flag, so a disabled button must also pass a hint. "&Utiliser"
// is the only button that starts disabled.
constexpr ControlSpec Button(SV name, SV parent, SV caption, SV hint = {}, bool enabled = true) {
  return {name, K::Button, parent, caption, hint, {}, 0, true, enabled};
}

// These hints are shared by every speed edit and resolution edit in both axis groups.
// "kAccelItems" gives both Accel combos the same four items.
constexpr SV kSpeedHint = "upas/sec";
constexpr SV kResolHint = "upas/tour";
constexpr SV kDirHint = "Sélectionner en fonction du sens du guidage";
constexpr SV kAccelItems = "douce|modérée|forte|brusque";

// The suffix must be a string literal, not an SV, because the name is built by joining adjacent
// literals. For example, "Edit_V_Guidage" "_AD" becomes "Edit_V_Guidage_AD". The macro expands to
// sixteen entries: a static text followed by its control for each of eight values. In each group
// the Accel combo starts at item 1 and the "Inverse" rotation box starts unchecked.
#define AXIS_GROUP(group, suffix)                                                   \
  Text(group, "Vit. guide"), Edit("Edit_V_Guidage" suffix, group, kSpeedHint),      \
      Text(group, "Vit. Corr. +"), Edit("Edit_V_Corr_P" suffix, group, kSpeedHint), \
      Text(group, "Vit. Corr -"), Edit("Edit_V_Corr_M" suffix, group, kSpeedHint),  \
      Text(group, "Vit. Centre"), Edit("Edit_V_Point_L" suffix, group, kSpeedHint), \
      Text(group, "Vit. Pointe"), Edit("Edit_V_Point_R" suffix, group, kSpeedHint), \
      Text(group, "Accel"), Combo("ComboBox_Accel" suffix, group, kAccelItems, 1),  \
      Text(group, "Résolution"), Edit("Edit_Resol" suffix, group, kResolHint),      \
      Text(group, "Rotation"), Check("CheckBox_DIR" suffix, group, "Inverse", false, kDirHint)

// Expands to five entries: the row's caption text, then four number edits named "NbreEdit", then
// the row, then "_PEC_0" to "_PEC_3". For example, "Phase" gives "NbreEditPhase_PEC_2" in the
// third cell. The columns follow the four header texts ("Fondamentale" to "Harmonique 3") placed
// just before the first row.
#define PEC_ROW(row, caption)                                                                \
  Text("GroupBoxPEC", caption), Number("NbreEdit" row "_PEC_0", "GroupBoxPEC", true, false), \
      Number("NbreEdit" row "_PEC_1", "GroupBoxPEC", true, false),                           \
      Number("NbreEdit" row "_PEC_2", "GroupBoxPEC", true, false),                           \
      Number("NbreEdit" row "_PEC_3", "GroupBoxPEC", true, false)

// The table holds the pages "Paramètres", "Pointage", "Aide", "Calcul", "Coordonnées", "Jeux
// mécaniques", "Port COM (avancé)" and "King et PEC", then the bottom strip. Each section keeps
// its parents ahead of their children. Long help sentences are split across several unnamed texts
// in reading order. In the backlash pause combo "0s|1s|2s|3s|4s|5s", the settings table's
// PauseItem form maps 3000 ms to item 3000 div 1000 = 3, which reads "3s".
constexpr ControlSpec kLayout[] = {
    // "Paramètres"
    Page("TabSheetParametres", "Paramètres"),
    Group("GroupBoxAD", "TabSheetParametres", "Ascension Droite"),
    AXIS_GROUP("GroupBoxAD", "_AD"),
    Text("GroupBoxAD", "Firmware:"),
    Label("LabelFirmwareAD", "GroupBoxAD", "inconnu"),
    Group("GroupBoxDEC", "TabSheetParametres", "Déclinaison"),
    AXIS_GROUP("GroupBoxDEC", "_DEC"),
    Text("GroupBoxDEC", "Firmware:"),
    Label("LabelFirmwareDEC", "GroupBoxDEC", "inconnu"),
    Text("GroupBoxDEC",
         "Pour une monture Allemande, la rotation est définie pour un tube à l'ouest du pied, "
         "et donc visant à l'est."),
    Radio("RadioGroupTypeMonture", "TabSheetParametres", "Type de monture",
          "à fourche|« Allemande »", 0),
    Radio("RadioGroup_Raquette", "TabSheetParametres", "Type de raquette",
          "« Valméca »|« Canadienne »", 0),
    Group("GroupBoxEprom", "TabSheetParametres", "Eprom ZELT"),
    Button("Button_Lire", "GroupBoxEprom", "&Lire", "Lire les paramètres dans ZELT"),
    Button("Button_Ecrire", "GroupBoxEprom", "&Ecrire", "Ecrire les paramètres dans ZELT"),
    Group("GroupBoxFichier", "TabSheetParametres", "Fichier de sauvegarde"),
    Button("Button_Sauver", "GroupBoxFichier", "&Sauver", "Sauver les paramètres dans un fichier"),
    Button("Button_Charger", "GroupBoxFichier", "&Charger",
           "Charger les paramètres à partir d'un fichier"),

    // "Pointage"
    Page("TabSheetPointage", "Pointage"),
    Group("GroupBoxMontureFourche", "TabSheetPointage", "Monture à fourche"),
    Radio("RadioGroupAlgorithmePointage", "GroupBoxMontureFourche", "Algorithme de pointage : ",
          "Pointage rapide : rotation libre autour de l'axe horaire|"
          "Interdire, au pointage, le franchissement de l'antiméridien",
          0),
    Image("Image_antimeridien", "GroupBoxMontureFourche"),
    Image("Image_meridien", "GroupBoxMontureFourche", false),
    Group("GroupBoxMontureAllemande", "TabSheetPointage",
          "Monture « allemande » (consulter la fiche d'aide)", false),
    Group("GroupBoxEtatTelescope", "GroupBoxMontureAllemande", "État actuel du télescope"),
    Radio("RadioGroupEtatTelescope", "GroupBoxEtatTelescope", "", " Retourné| Non retourné", 0),
    Label("LabelTubeEst", "GroupBoxEtatTelescope", "(Tube à l'Est)"),
    Label("LabelTubeOuest", "GroupBoxEtatTelescope", "(Tube à l'Ouest)", false),
    Image("Image_Zenith_Est", "GroupBoxEtatTelescope", false),
    Image("Image_Zenith_Ouest", "GroupBoxEtatTelescope", false),
    Image("Image_Pied", "GroupBoxEtatTelescope"),
    Image("Image_Pied_HemisphereSud", "GroupBoxEtatTelescope", false),
    Group("GroupBoxParametresPointage", "GroupBoxMontureAllemande", "Paramètres du pointage"),
    Text("GroupBoxParametresPointage", "Angle horaire de"),
    Text("GroupBoxParametresPointage", "retournement au pointage"),
    Spin("SpinEdit_Angle_horaire_Retournement", "GroupBoxParametresPointage", 0, 0, 15),
    Text("GroupBoxParametresPointage", "minutes"),
    Text("GroupBoxParametresPointage", "Rayon de déplacement"),
    Text("GroupBoxParametresPointage", "sans retournement"),
    Spin("SpinEdit_Rayon_minimal", "GroupBoxParametresPointage", 0, 360, 10),
    Text("GroupBoxParametresPointage", "degrés"),
    Group("GroupBoxParametresCritiques", "GroupBoxMontureAllemande", "Paramètres critiques"),
    Text("GroupBoxParametresCritiques", "Angle horaire critique Ouest"),
    Spin("SpinEdit_Angle_horaire_critique_Ouest", "GroupBoxParametresCritiques", 0, 360, 15),
    Text("GroupBoxParametresCritiques", "minutes"),
    Text("GroupBoxParametresCritiques", "Déclinaison critique Ouest"),
    Spin("SpinEdit_Declinaison_critique_Ouest", "GroupBoxParametresCritiques", -90, 90, 10,
         "Télescope à l'Ouest, contrepoids à l'Est"),
    Text("GroupBoxParametresCritiques", "degrés"),
    Text("GroupBoxParametresCritiques", "Angle horaire critique Est"),
    Spin("SpinEdit_Angle_horaire_critique_Est", "GroupBoxParametresCritiques", -360, 0, 15),
    Text("GroupBoxParametresCritiques", "minutes"),
    Text("GroupBoxParametresCritiques", "Déclinaison critique Est"),
    Spin("SpinEdit_Declinaison_critique_Est", "GroupBoxParametresCritiques", -90, 90, 10,
         "Télescope à l'Est, contrepoids à l'Ouest"),
    Text("GroupBoxParametresCritiques", "degrés"),
    Radio("RadioGroup_retournement", "GroupBoxMontureAllemande",
          "Autoriser les retournements sur ordre ?", "Oui|Non", 0),
    Group("GroupBox_Avertissement", "GroupBoxMontureAllemande", "Avertissement"),
    Image("Image_Avertissement", "GroupBox_Avertissement"),
    Text("GroupBox_Avertissement",
         "Le retournement du télescope est réalisé par un pointage à nouveau là où l'on se "
         "trouve déjà."),
    Text("GroupBox_Avertissement",
         "Cette option est incompatible avec le calibrage astrométrique et les observations "
         "automatiques.."),
    Text("GroupBox_Avertissement", "Dans ce cas, cocher "),
    Text("GroupBox_Avertissement", "Non"),
    Text("GroupBox_Avertissement", "pour interdire les retournements sur ordre."),

    // "Aide"
    Page("TabSheetAide", "Aide"),
    Group("GroupBox_aide_fourche", "TabSheetAide", "Pas d'aide pour les montures à fourche..."),
    Group("GroupBox_aide_allemande1", "TabSheetAide", "Paramètres critiques", false),
    Text("GroupBox_aide_allemande1", "L'angle horaire critique Ouest"),
    Text("GroupBox_aide_allemande1",
         "est l'angle horaire maximal à l'Ouest du méridien, pour lequel on peut"),
    Text("GroupBox_aide_allemande1",
         "atteindre toutes les déclinaisons, télescope non retourné (Tube à l'Ouest du pied)."),
    Text("GroupBox_aide_allemande1", "La déclinaison critique Ouest"),
    Text("GroupBox_aide_allemande1",
         "est la déclinaison à partir de laquelle le pointage au delà de l'angle horaire"),
    Text("GroupBox_aide_allemande1",
         "critique Ouest ne peut plus se faire si le télescope n'est pas retourné"),
    Text("GroupBox_aide_allemande1", "L'angle horaire critique Est"),
    Text("GroupBox_aide_allemande1",
         "est l'angle horaire minimal à l'Est du méridien, pour lequel on peut atteindre"),
    Text("GroupBox_aide_allemande1",
         "toutes les déclinaisons, télescope retourné (Tube à l'Est du pied). Cet angle est "
         "négatif."),
    Text("GroupBox_aide_allemande1", "La déclinaison critique Est"),
    Text("GroupBox_aide_allemande1",
         "est la déclinaison à partir de laquelle le pointage en deçà de l'angle horaire"),
    Text("GroupBox_aide_allemande1",
         "critique Est ne peut plus se faire si le télescope est retourné."),
    Group("GroupBox_aide_allemande2", "TabSheetAide", "Paramètres du pointage", false),
    Text("GroupBox_aide_allemande2", "L'angle horaire de retournement au pointage"),
    Text("GroupBox_aide_allemande2", "est l'angle horaire à partir duquel le pointage se fait"),
    Text("GroupBox_aide_allemande2", "a priori"),
    Text("GroupBox_aide_allemande2",
         "dans un état retourné, le tube du télescope se trouvant alors à l'Est du pied."),
    Text("GroupBox_aide_allemande2",
         "Remarque : l'angle horaire de retournement au pointage est obligatoirement compris "
         "entre les deux angles"),
    Text("GroupBox_aide_allemande2",
         "horaires critiques. (Cette contrainte est imposée de telle sorte que le pointage "
         "n'échoue jamais.)"),
    Text("GroupBox_aide_allemande2", "Le rayon de déplacement sans retournement"),
    Text("GroupBox_aide_allemande2", "permet d'imposer des pointages successifs"),
    Text("GroupBox_aide_allemande2",
         "sans retournements sauf dépassement de ce rayon et sauf pénétration en zone "
         "critique."),

    // "Calcul"
    Page("TabSheetCalcul", "Calcul"),
    Group("GroupBoxRoueDentee", "TabSheetCalcul", "Roue dentée (Nbre de Dents)"),
    Text("GroupBoxRoueDentee", "Alpha"),
    Edit("EditResolAlpha", "GroupBoxRoueDentee", {}, "360"),
    Text("GroupBoxRoueDentee", "Delta"),
    Edit("EditResolDelta", "GroupBoxRoueDentee", {}, "360"),
    Button("Button_Evaluer", "TabSheetCalcul", "&Evaluer"),
    Button("Button_Actuel", "TabSheetCalcul", "&Actuel"),
    Button("Button_Utiliser", "TabSheetCalcul", "&Utiliser",
           "Transférer les résultats dans la fenêtre des paramètres", false),
    Group("GroupBoxResultats", "TabSheetCalcul", "Résultats "),
    Text("GroupBoxResultats", "Alpha"),
    Label("LabelResolAlpha", "GroupBoxResultats", "Résolution codeur = "),
    Label("LabelVitSid", "GroupBoxResultats", "Vit. Sidérale = "),
    Label("Label2VitCorrAlpha", "GroupBoxResultats", "Vit. Correction = "),
    Label("LabelVitPointLentAlpha", "GroupBoxResultats", "Vit. Pointage Lente  = "),
    Label("LabelVitPointRapideAlpha", "GroupBoxResultats", "Vit. Pointage Rapide = "),
    Text("GroupBoxResultats", "Delta"),
    Label("LabelResolDelta", "GroupBoxResultats", "Résolution codeur = "),
    Label("LabelVitGuidage", "GroupBoxResultats", "Vit. guidage = "),
    Label("Label2VitCorrDelta", "GroupBoxResultats", "Vit. Correction = "),
    Label("LabelVitPointLentDelta", "GroupBoxResultats", "Vit. Pointage Lente  = "),
    Label("LabelVitPointRapideDelta", "GroupBoxResultats", "Vit. Pointage Rapide  = "),

    // "Coordonnées"
    Page("TabSheetCoordonnees", "Coordonnées"),
    Text("TabSheetCoordonnees",
         "Ces informations sont importantes pour le retournement de la monture allemande "
         "hémisphere Sud/Nord"),
    Text("TabSheetCoordonnees", "Longitude"),
    Number("NbreEditLongDeg", "TabSheetCoordonnees"),
    Text("TabSheetCoordonnees", "°"),
    Number("NbreEditLongMin", "TabSheetCoordonnees"),
    Text("TabSheetCoordonnees", "'"),
    Number("NbreEditLongSec", "TabSheetCoordonnees"),
    Text("TabSheetCoordonnees", "."),
    Number("NbreEditLongSec100", "TabSheetCoordonnees"),
    Check("CheckBoxEast", "TabSheetCoordonnees", "Est", false),
    Text("TabSheetCoordonnees", "Latitude"),
    Number("NbreEditLatDeg", "TabSheetCoordonnees"),
    Text("TabSheetCoordonnees", "°"),
    Number("NbreEditLatMin", "TabSheetCoordonnees"),
    Text("TabSheetCoordonnees", "'"),
    Number("NbreEditLatSec", "TabSheetCoordonnees"),
    Text("TabSheetCoordonnees", "."),
    Number("NbreEditLatSec100", "TabSheetCoordonnees"),
    Check("CheckBoxSouth", "TabSheetCoordonnees", "Sud", false),
    Text("TabSheetCoordonnees", "Altitude"),
    Number("NbreEditAltitude", "TabSheetCoordonnees"),
    Text("TabSheetCoordonnees", "mètres"),
    Button("ButtonApplyLatLong", "TabSheetCoordonnees", "Appliquer"),

    // "Jeux mécaniques"
    Page("TabSheetJeux", "Jeux mécaniques"),
    Check("CheckBoxActivateBacklash", "TabSheetJeux", "Activer la correction des jeux mécaniques",
          true),
    Group("GroupBox_Parametres_Correction_Jeux", "TabSheetJeux", "Paramètres"),
    Text("GroupBox_Parametres_Correction_Jeux", "Valeur : "),
    Number("NbreEditBacklash", "GroupBox_Parametres_Correction_Jeux"),
    Text("GroupBox_Parametres_Correction_Jeux", "minutes d'arc."),
    Text("GroupBox_Parametres_Correction_Jeux", "Pause avant une correction de jeu"),
    Combo("ComboBoxPauseBacklash", "GroupBox_Parametres_Correction_Jeux", "0s|1s|2s|3s|4s|5s", 0),
    Radio("RadioGroup_Mode_Correction_Delta", "GroupBox_Parametres_Correction_Jeux",
          "Mode de correction de jeu en déclinaison",
          "Pas de correction de jeu en déclinaison|"
          "Correction de jeu en déclinaison lors d'un déplacement vers le Nord|"
          "Correction de jeu en déclinaison lors d'un déplacement vers le Sud|"
          "Correction de jeu en déclinaison lors d'un déplacement vers le Zénith|"
          "Correction de jeu en déclinaison lors d'un déplacement vers l'Horizon",
          0),

    // "Port COM (avancé)"
    Page("TabSheetPortCOM", "Port COM (avancé)"),
    Group("GroupBoxOptionsPort", "TabSheetPortCOM", "Options avancées de port COM"),
    Image("Image_Convertisseur", "GroupBoxOptionsPort"),
    Group("GroupBoxVidage", "GroupBoxOptionsPort", "Vidage du port COM"),
    Check("CheckBoxPurgCOMM", "GroupBoxVidage",
          "Activer la fonction PURGECOMM au lieu de FLUSHFILEBUFFERS dans les communiciations "
          "sur le port série.",
          false),
    Text("GroupBoxVidage",
         "Attention avec les MOXA (ou autres convertisseurs RS232-Ethernet), il faut leur "
         "activer le \"Fast Flush\" pour utiliser PURGECOMM, voir image ici ->"),
    Group("GroupBoxTimeOut", "GroupBoxOptionsPort", "TimeOut (temps de max d'attente)"),
    Text("GroupBoxTimeOut", "Temps maximum d'écriture avant \"timeout\" en ms"),
    Number("NumberEditWriteTimeOutms", "GroupBoxTimeOut"),
    Text("GroupBoxTimeOut", "Temps maximum de lecture avant \"timeout\" en ms"),
    Number("NumberEditReadTimeoutMs", "GroupBoxTimeOut"),
    Text("GroupBoxTimeOut",
         "Une valeur trop courte peut faire couper prématurement la communication avec ZELT II"),

    // "King et PEC"
    Page("TabSheetKingPEC", "King et PEC"),
    Group("GroupBoxKing", "TabSheetKingPEC", "King"),
    Check("CheckBoxActivateKing", "GroupBoxKing", "Activation de la poursuite de King", false),
    Group("GroupBoxPEC", "TabSheetKingPEC", "PEC"),
    Check("CheckBoxActivatePEC", "GroupBoxPEC", "Activation du PEC", false),
    Text("GroupBoxPEC", "Fondamentale"),
    Text("GroupBoxPEC", "Harmonique 1"),
    Text("GroupBoxPEC", "Harmonique 2"),
    Text("GroupBoxPEC", "Harmonique 3"),
    PEC_ROW("Periode", "Période (sec d'arc)"),
    PEC_ROW("Phase", "Phase (sec d'arc)"),
    PEC_ROW("Amplitude", "Amplitude (sec d'arc)"),

    // The bottom strip
    Check("CheckBoxLogFile", "", "Activer le fichier journal de débug (LOG)", false),
    Button("Button1", "", "&OK"),
    Button("Button2", "", "&Annuler"),
    Group("GroupBoxPortSerie", "", "Port de communication série RS232"),
    Text("GroupBoxPortSerie", "Numéro du port Série RS232"),
    Combo("ComboBoxNumCOM", "GroupBoxPortSerie", "", -1),
    Number("NbreEditPortSerieForced", "GroupBoxPortSerie", false),
    Check("CheckBoxAutoCOM", "GroupBoxPortSerie", "Rechercher port série automatiquement", true),
};

#undef AXIS_GROUP
#undef PEC_ROW

}  // namespace

// Returns a span over the whole static constexpr array. It copies nothing and stays valid for the
// life of the program, and its size is the array's element count, so entries added to kLayout
// appear without further change.
std::span<const ControlSpec> SetupDialogLayout() {
  return kLayout;
}

}  // namespace zelt::config
