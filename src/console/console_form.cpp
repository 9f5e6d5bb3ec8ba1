/*
 * Builds the console window's description from the console's model each time it is asked, and
 * sends the window's events back to the owner's Actions. Look sizes the window from the model's
 * page height. Controls lays out both pages with fixed pixel positions, using a small Builder that
 * appends controls in order. Page choice and text edits are checked against the model or stored
 * locally. Buttons, the close box and refresh messages call the matching action when one is set.
 */
#include "console/console_form.h"

#include <utility>

#include "console/console.h"

namespace zelt::motion {
namespace {

using platform::FormControl;
using platform::FormControlKind;

constexpr uint32_t kButtonFace = 0xF0F0F0;

// Collects controls in drawing order. Each helper returns a reference to the control it just added
// so the caller can set hint, enabled or text. That reference is only valid until the next
// push_back.
struct Builder {
  std::vector<FormControl> controls;

  FormControl& Add(FormControlKind kind, std::string name, std::string parent, int x, int y,
                   int width, int height, std::string caption = {}) {
    FormControl c;
    c.kind = kind;
    c.name = std::move(name);
    c.parent = std::move(parent);
    c.x = x;
    c.y = y;
    c.width = width;
    c.height = height;
    c.caption = std::move(caption);
    controls.push_back(std::move(c));
    return controls.back();
  }
  // A caption without a role.
  FormControl& Text(const std::string& parent, int x, int y, int width, std::string caption) {
    // Names come from the current control count, so each caption gets a distinct name.
    return Add(FormControlKind::Label, "Text" + std::to_string(controls.size()), parent, x, y,
               width, 13, std::move(caption));
  }
  // A read-only value: a sunken panel of the button face's colour.
  FormControl& Value(std::string name, const std::string& parent, int x, int y, int width,
                     std::string text) {
    FormControl& c =
        Add(FormControlKind::Panel, std::move(name), parent, x, y, width, 21, std::move(text));
    c.background = kButtonFace;
    return c;
  }
  FormControl& Button(std::string name, const std::string& parent, int x, int y, int width,
                      const diag::ConsoleButton& button, bool pageEnabled) {
    FormControl& c =
        Add(FormControlKind::Button, std::move(name), parent, x, y, width, 25, button.caption);
    // A button is usable only when the model enables it and its page is enabled.
    c.enabled = button.enabled && pageEnabled;
    return c;
  }
};

}  // namespace

ConsoleForm::ConsoleForm(diag::Console& console, Actions actions)
    : console_(console), actions_(std::move(actions)) {}

platform::FormLook ConsoleForm::Look() const {
  const diag::ConsoleModel* model = console_.Model();
  platform::FormLook look;
  look.id = kFormId;
  look.caption = diag::kConsoleCaption;
  look.clientWidth = kClientWidth;
  // The model's window height less the frame gives the client height: 375 gives 355 on "Infos" and
  // 233 gives 213 on "PEC Interne". Without a model the Infos height is used.
  look.clientHeight =
      (model != nullptr ? model->Height() : diag::ConsoleModel::kInfosHeight) - kFrameHeight;
  look.toolWindow = true;
  look.topmost = true;
  look.buttonTabs = true;
  return look;
}

std::string ConsoleForm::ActivePage() const {
  const diag::ConsoleModel* model = console_.Model();
  // Without a model, or on any page other than PecInterne, the Infos page is reported.
  return model != nullptr && model->Page() == diag::ConsolePage::PecInterne ? kPecPage : kInfosPage;
}

std::vector<platform::FormControl> ConsoleForm::Controls() const {
  const diag::ConsoleModel* model = console_.Model();
  const diag::ConsoleTexts texts = model != nullptr ? model->Texts() : diag::ConsoleTexts{};
  // With no model the PEC page counts as enabled, so an empty form does not grey it out.
  const bool pecPage = model == nullptr || model->PecPageEnabled();
  const int height = Look().clientHeight;
  Builder b;

  // Pages: the page control fills the client area; its buttons take the top 30 pixels.
  b.Add(FormControlKind::Page, kInfosPage, "", 0, 0, kClientWidth, height, "Infos");
  b.Add(FormControlKind::Page, kPecPage, "", 0, 0, kClientWidth, height, "PEC Interne").enabled =
      pecPage;

  const std::string infos = kInfosPage;
  // Each row refers to a string inside texts, which lives until this function returns.
  struct Row {
    const char* name;
    const char* label;
    const char* hint;
    const std::string& value;
  };
  const Row rows[] = {
      {"EditGuideStr", "Vitesse Alpha (µstep/sec)", "Base mesure encodeurs", texts.EditGuideStr},
      {"EditSpeedDECuSteps", "Vitesse Delta (µstep/sec)", "", texts.EditSpeedDECuSteps},
      {"EditEncRA", "Encodeurs RA", "", texts.EditEncRA},
      {"EditEncDEC", "Encodeurs DEC", "", texts.EditEncDEC},
      {"EditFactVitesse", "Facteur de vitesse", "", texts.EditFactVitesse},
      {"EditVitesseStr", "Vitesse ZELT (µstep/sec)", "Dans Mémoire ZELT", texts.EditVitesseStr},
      {"EditAngleHor", "Angle Horaire", "", texts.EditAngleHor},
  };
  int y = 8;
  // Rows start at y 8 and step by 24: the seven rows sit at 8 through 152, which leaves the group
  // box at 180 clear.
  for (const Row& row : rows) {
    // The same hint goes on both the label and its value, and most rows leave it empty.
    b.Text(infos, 8, y + 4, 180, row.label).hint = row.hint;
    b.Value(row.name, infos, 192, y, 120, row.value).hint = row.hint;
    y += 24;
  }
  const std::string group = "GroupBoxVitessesDifferentielles";
  b.Add(FormControlKind::Group, group, infos, 4, 180, 370, 110, "Vitesses differentielles");
  b.Text(group, 8, 20, 180, "PEC QUIRA position (sec d'arc)");
  b.Value("EditPec_posi", group, 188, 16, 120, texts.EditPec_posi);
  b.Text(group, 8, 42, 180, "Vitesse de King :");
  b.Add(FormControlKind::Label, "LabelKing", group, 188, 42, 80, 13, texts.LabelKing);
  b.Text(group, 8, 62, 180, "Vitesse de PEC :");
  b.Add(FormControlKind::Label, "LabelPEC", group, 188, 62, 80, 13, texts.LabelPEC);
  b.Text(group, 8, 84, 180, "Vitesse relative :");
  b.Value("EditFactVitesseCalc", group, 188, 80, 120, texts.EditFactVitesseCalc);
  b.Text(group, 312, 84, 52, "(calcul)");
  // The edit shows the last typed text, which starts as "0", so redrawing keeps what the user
  // entered.
  b.Add(FormControlKind::Edit, "EditSendDA", infos, 192, 296, 120, 21).text = sendText_;
  b.Add(FormControlKind::Button, "ButtonDECsend", infos, 316, 294, 56, 25, "Envoyer");

  const std::string pec = kPecPage;
  b.Add(FormControlKind::Group, "GroupBoxInfoPec", pec, 4, 4, 370, 42, "Info PEC");
  b.Value("Panel_info_pec", "GroupBoxInfoPec", 8, 16, 354, texts.Panel_info_pec);
  const Row panels[] = {
      {"Panel_vitesse", "Vitesse Actuelle", "", texts.Panel_vitesse},
      {"Panel_Index_Pec", "Index Pec", "", texts.Panel_Index_Pec},
      {"Panel_compteur_Pec", "Compteur Pec", "", texts.Panel_compteur_Pec},
      {"Panel_prochaine_correction", "Prochaine Correction", "", texts.Panel_prochaine_correction},
  };
  // The PEC panels start below the 42-pixel info group, at 52, 76, 100 and 124. The buttons to
  // their right use the same top.
  y = 52;
  for (const Row& row : panels) {
    b.Text(pec, 8, y + 4, 122, row.label);
    b.Value(row.name, pec, 132, y, 88, row.value);
    y += 24;
  }
  b.Button("ButtonActiverPEC", pec, 226, 52, 148, texts.ButtonActiverPEC, pecPage);
  b.Button("ButtonEnregistrerPEC", pec, 226, 80, 148, texts.ButtonEnregistrerPEC, pecPage);
  b.Button("ButtonEffacerMem", pec, 226, 108, 148, texts.ButtonEffacerMem, pecPage).hint =
      "Il est conseillé d'effacer la mémoire avant de lancer l'enregistrement!";
  b.Button("ButtonCHargerPEC", pec, 8, 150, 100, texts.ButtonCHargerPEC, pecPage).hint =
      "Prendre les données d'un fichier et les mettre dans le PEC interne";
  b.Button("ButtonSauverPEC", pec, 116, 150, 100, texts.ButtonSauverPEC, pecPage).hint =
      "Prendre les données du PEC interne et les mettre dans in fichier";
  return std::move(b.controls);
}

void ConsoleForm::PageSelected(const std::string& page) {
  diag::ConsoleModel* model = console_.Model();
  if (model == nullptr) return;
  if (page == kInfosPage) model->SelectPage(diag::ConsolePage::Infos);
  // A click on the PEC tab is ignored while that page is disabled, so the model stays on its
  // current page.
  if (page == kPecPage && model->PecPageEnabled()) model->SelectPage(diag::ConsolePage::PecInterne);
}

void ConsoleForm::TextTyped(const std::string& name, const std::string& text) {
  // Only the send edit is stored. Text typed elsewhere is dropped.
  if (name == "EditSendDA") sendText_ = text;
}

void ConsoleForm::ButtonClicked(const std::string& name) {
  // An action that was not set is skipped instead of being called empty.
  const auto run = [](const std::function<void()>& action) {
    if (action) action();
  };
  if (name == "ButtonActiverPEC") run(actions_.activatePec);
  if (name == "ButtonEnregistrerPEC") run(actions_.recordPec);
  if (name == "ButtonEffacerMem") run(actions_.erasePec);
  if (name == "ButtonCHargerPEC") run(actions_.loadPec);
  if (name == "ButtonSauverPEC") run(actions_.savePec);
  // This one is handled apart from the others because it also passes the stored edit text.
  if (name == "ButtonDECsend" && actions_.sendDelta) actions_.sendDelta(sendText_);
}

void ConsoleForm::UpdateAsked() {
  if (actions_.update) actions_.update();
}

void ConsoleForm::WindowClosed() {
  if (actions_.closed) actions_.closed();
}

}  // namespace zelt::motion
