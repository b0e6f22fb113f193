/*
 * A two-column picker of areas and branches shown in the login form's popover: column 0 lists
 * m_areaArray, column 1 m_depArray, and both are served by the Wheels helper. The form pushes rows
 * in through UpdateAreaArray and UpdateDepArray. A user's pick flows back through didSelect and
 * chooseDep into the form's area, branch and button fields. Choosing a new area either takes the
 * branches cached on its row or asks the form to request them, and the waiting alert shows until
 * UpdateDepArray answers.
 */
#include "Class/Module/LoginModel/DepListViewController/DepListViewController.h"

#include "Class/Module/LoginModel/LoginView/LoginView.h"
#include "Components/CMWaitingAlertView.h"

namespace {

constexpr gfx::Size kContentSize{320, 220};

} // namespace

// Data source and delegate in one object. It holds the controller weakly, so a call that comes
// after the controller is gone gets zero rows and empty titles.
struct DepListViewController::Wheels : ui::PickerDataSource, ui::PickerDelegate {
    base::Weak<DepListViewController> picker;

    int numberOfComponents(ui::PickerView &) override { return column; }
    int numberOfRows(ui::PickerView &, int component) override {
        auto p = picker.lock();
        if (!p)
            return 0;
        return int(component == 0 ? p->m_areaArray.size() : p->m_depArray.size());
    }
    base::Opt<float> rowHeight(ui::PickerView &, int) override { return kRowHeight; }
    base::Opt<float> width(ui::PickerView &, int) override { return kColumnWidth; }
    base::Opt<std::string> title(ui::PickerView &, int row, int component) override {
        auto p = picker.lock();
        if (!p)
            return std::string();
        return component == 0 ? p->m_areaArray[size_t(row)]["1296"].stringValue()
                              : p->m_depArray[size_t(row)]["1006"].stringValue();
    }
    base::Opt<void> didSelect(ui::PickerView &, int row, int component) override {
        if (auto p = picker.lock())
            p->didSelect(row, component);
        return {};
    }
};

DepListViewController::DepListViewController() {
    setContentSizeInPopover(kContentSize);
}

void DepListViewController::setUp() {
    ui::ViewController::setUp();
    // The helper must exist before loadView, which hands it to the picker as both data source and
    // delegate.
    m_wheels = base::make<Wheels>();
    m_wheels->picker = weakSelf<DepListViewController>();
}

void DepListViewController::loadView() {
    auto root = base::make<ui::View>(gfx::Rect{0, 0, kContentSize.w, kContentSize.h});
    m_pickerView = base::make<ui::PickerView>(root->bounds());
    m_pickerView->setShowsSelectionIndicator(true);
    m_pickerView->dataSource = m_wheels;
    m_pickerView->delegate = m_wheels;
    root->addSubview(m_pickerView);
    // Made here but only laid over the picker by StartWaitingAlert; isWaiting tells a running wait
    // by whether the alert has a superview.
    m_waitingAlert = base::make<CMWaitingAlertView>(root->bounds());
    setView(root);
}

void DepListViewController::SetDepArray(const base::Array *deps) {
    // A deep copy, so the picker's rows stay apart from the caller's array; null leaves the branch
    // column empty.
    m_depArray = deps ? deps->deepCopy() : base::Array();
}

void DepListViewController::UpdateAreaArray(const base::Array &areas, int areaIndex) {
    m_areaArray = areas;
    // Called for its effect: the picker is made in loadView and must exist before it is reloaded,
    // even when the popover has not shown yet.
    view();
    m_pickerView->reloadComponent(0);
    // A negative index, when no area matched, leaves the area column's selection as it is.
    if (areaIndex >= 0)
        m_pickerView->selectRow(areaIndex, 0, false);
}

void DepListViewController::UpdateDepArray(const base::Array &deps, const std::string &currentDepCode,
                                           int areaIndex) {
    // The alert stops on any answer, even one for an area the user has since left.
    StopWaitingAlert();
    view();
    // Only the area column's current row may fill the branch column. For example, branches asked
    // for row 2 that arrive after the user moved to row 4 are dropped.
    if (areaIndex != m_pickerView->selectedRow(0))
        return;
    SetDepArray(&deps);
    m_pickerView->reloadComponent(1);
    // With no branch code to keep, the first branch is chosen and passed to the form at once. With
    // a code, only the matching picker row is selected and chooseDep is not called; a code found
    // in no row selects nothing.
    if (currentDepCode.empty()) {
        chooseDep(0);
        return;
    }
    for (size_t i = 0; i < m_depArray.size(); ++i)
        if (m_depArray[i]["1005"].stringValue() == currentDepCode) {
            m_pickerView->selectRow(int(i), 1, false);
            return;
        }
}

// Column 1 is a branch pick and goes straight to chooseDep. Column 0 is an area pick, which needs
// the form alive and the row in range.
void DepListViewController::didSelect(int row, int component) {
    if (component == 1) {
        chooseDep(row);
        return;
    }
    auto form = m_parentLoginHdl.lock();
    if (!form || row < 0 || size_t(row) >= m_areaArray.size())
        return;
    base::Value &area = m_areaArray[size_t(row)];
    std::string name = area["1296"].stringValue();
    // The form gets the name before the same-name check, so picking the current area again still
    // sets it but reloads nothing.
    form->setAreaName(name);
    if (name == m_selectedAreaName)
        return;
    m_selectedAreaName = name;
    // An area whose branches were asked for before ("HasReq") uses its cached "DepArray".
    // Otherwise the column empties and the form requests them, and the alert shows only when the
    // form reports a request under way.
    if (area["HasReq"].boolValue()) {
        base::Value deps = area["DepArray"];
        SetDepArray(deps.array());
    } else {
        SetDepArray(nullptr);
        if (form->reqAccountDep(row))
            StartWaitingAlert();
    }
    m_pickerView->reloadComponent(1);
    // The first branch, or none on an empty column, becomes the form's choice at once, so the form
    // never keeps a branch of the previous area.
    chooseDep(0);
}

void DepListViewController::chooseDep(int row) {
    // An out-of-range row, as on an empty column, clears the name and code instead of leaving the
    // old ones.
    bool exists = row >= 0 && size_t(row) < m_depArray.size();
    m_selectedDepName = exists ? m_depArray[size_t(row)]["1006"].stringValue() : std::string();
    m_selectedDepCode = exists ? m_depArray[size_t(row)]["1005"].stringValue() : std::string();
    if (auto form = m_parentLoginHdl.lock()) {
        form->setDepartmentName(m_selectedDepName);
        form->setDepartmentCode(m_selectedDepCode);
        form->SetAreaDepartmentBtnName(m_selectedAreaName, m_selectedDepName);
    }
}

void DepListViewController::StartWaitingAlert() {
    view().addSubview(m_waitingAlert);
    m_waitingAlert->StartAlert();
}

void DepListViewController::StopWaitingAlert() {
    // Guards a call made before loadView created the alert.
    if (!m_waitingAlert)
        return;
    m_waitingAlert->StopWaitingAlert();
    m_waitingAlert->removeFromSuperview();
}

bool DepListViewController::isWaiting() const {
    return m_waitingAlert && m_waitingAlert->superview();
}
