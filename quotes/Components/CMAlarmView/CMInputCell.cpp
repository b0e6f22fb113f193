/*
 * Builds one row of the condition form and passes its edits back to the form. The cell owns a
 * caption label and, depending on its kind, either a number field or a switch; switching kind
 * removes the other control, so only one of the two exists at a time. Field begin and end events
 * reach the cell through a relay that holds the cell weakly. The cell forwards those events, and
 * switch changes, to its weak delegate under the current indexPath. setUp must run before the
 * first field is made, because the field takes the relay setUp creates as its delegate.
 */
#include "Components/CMAlarmView/CMInputCell.h"

#include "gfx/Font.h"

// Reaches the cell only through a weak reference, so field events that arrive after the cell is
// gone are dropped.
struct CMInputCell::FieldRelay : ui::TextFieldDelegate {
    base::Weak<CMInputCell> cell;

    base::Opt<void> didBeginEditing(ui::TextField &) override {
        if (auto c = cell.lock())
            c->textFieldDidBeginEditing();
        return {};
    }
    base::Opt<void> didEndEditing(ui::TextField &) override {
        if (auto c = cell.lock())
            c->textFieldDidEndEditing();
        return {};
    }
};

// Only the caption is built here; the value control comes from setInputCellType, which setUp calls
// once the relay exists.
CMInputCell::CMInputCell(gfx::Rect frame) : ui::TableCell(Style::Default, kIdentifier) {
    setFrame(frame);
    selectionStyle = Selection::None;
    m_nameLabel = base::make<ui::Label>();
    m_nameLabel->setFont(gfx::Font::boldSystem(14));
    m_nameLabel->setTextAlignment(gfx::Align::Left);
    m_nameLabel->setBackgroundColor(gfx::Color::clear());
    contentView().addSubview(m_nameLabel);
}

void CMInputCell::setUp() {
    ui::TableCell::setUp();
    // The relay must exist before setInputCellType creates the field, since the field takes
    // m_relay as its delegate.
    m_relay = base::make<FieldRelay>();
    m_relay->cell = weakSelf<CMInputCell>();
    setInputCellType(TextKind);
}

void CMInputCell::didMoveToWindow() {
    ui::TableCell::didMoveToWindow();
    if (!window() && m_valueField)
        m_valueField->resignFirstResponder();
}

// A third of the content width. For example, a row 300 wide gives a caption 100 wide, starting at
// the 25 inset.
float CMInputCell::lblWidth() {
    return contentView().bounds().width() / 3;
}

void CMInputCell::setInputCellType(int kind) {
    m_inputCellType = kind;
    if (kind == SwitchKind) {
        // Typing is ended before the field is removed and dropped.
        if (m_valueField) {
            m_valueField->resignFirstResponder();
            m_valueField->removeFromSuperview();
            m_valueField.reset();
        }
        // Controls are made only when missing, so setting the same kind again on a reused row
        // keeps the existing control and its state.
        if (!m_switchBtn) {
            m_switchBtn = CMSwitch::create({});
            m_switchBtn->leftLabel().setText(kOnceTitle);
            m_switchBtn->rightLabel().setText(kPermanentTitle);
            m_switchBtn->addTarget(BASE_ACTION(this, selectAction), ui::ValueChanged);
            contentView().addSubview(m_switchBtn);
        }
    } else {
        if (m_switchBtn) {
            m_switchBtn->removeFromSuperview();
            m_switchBtn.reset();
        }
        if (!m_valueField) {
            m_valueField = base::make<ui::TextField>();
            m_valueField->setBackgroundColor(gfx::Color::clear());
            m_valueField->setFont(gfx::Font::boldSystem(14));
            m_valueField->setTextAlignment(gfx::Align::Right);
            m_valueField->setContentVerticalAlignment(ui::TextField::VAlign::Center);
            m_valueField->keyboardType = ui::TextField::Keyboard::NumbersAndPunctuation;
            // Uses the placeholder saved by setInputCellTitle, which may have been set while the
            // row was a switch.
            m_valueField->setPlaceholder(m_placeholder);
            m_valueField->delegate = m_relay;
            contentView().addSubview(m_valueField);
        }
    }
    setNeedsLayout();
}

void CMInputCell::setIsShowTag(bool shows) {
    m_isShowTag = shows;
    // Turning the sign on adds nothing here; the label is attached only when editing next begins.
    if (!shows && m_valueField)
        m_valueField->setRightView(nullptr, ui::TextField::ViewMode::Never);
}

void CMInputCell::setInputCellTitle(const std::string &title, const std::string &placeholder) {
    m_nameLabel->setText(title);
    m_placeholder = placeholder;
    if (m_valueField)
        m_valueField->setPlaceholder(placeholder);
}

void CMInputCell::setInputCellValue(const std::string &value) {
    if (m_valueField)
        m_valueField->setText(value);
}

void CMInputCell::setSelInputState(bool on, bool animated) {
    if (m_switchBtn)
        m_switchBtn->setOn(on, animated);
}

std::string CMInputCell::getInputFiledText() {
    // A switch row has no field and answers an empty string.
    if (!m_valueField)
        return {};
    m_valueField->resignFirstResponder();
    return m_valueField->text();
}

void CMInputCell::textFieldDidBeginEditing() {
    if (auto d = delegate.lock())
        d->beginTextInputAtIndex(indexPath);
    if (!m_valueField)
        return;
    // Each start of editing makes a fresh label that replaces the previous right view; it is
    // tagWidth wide and as tall as the row, e.g. 18 by 44.
    if (m_isShowTag) {
        auto percent = base::make<ui::Label>(gfx::Rect{0, 0, tagWidth, contentView().bounds().height()});
        percent->setText("%");
        percent->setFont(m_valueField->font());
        percent->setBackgroundColor(gfx::Color::clear());
        m_valueField->setRightView(percent, ui::TextField::ViewMode::Always);
    }
}

void CMInputCell::textFieldDidEndEditing() {
    // The final text is reported under the index path the row shows at that moment.
    if (auto d = delegate.lock(); d && m_valueField)
        d->didTextInputAtIndex(indexPath, m_valueField->text());
}

void CMInputCell::selectAction() {
    if (auto d = delegate.lock(); d && m_switchBtn)
        d->didSelInputAtIndex(indexPath, m_switchBtn->isOn());
}

void CMInputCell::layoutSubviews() {
    // For a row 300 wide (third 100), the caption spans x 25 to 125, the field starts at 125 and
    // is 300-100-25-30 = 145 wide, and the switch starts at x 190 and is centred vertically.
    ui::TableCell::layoutSubviews();
    const gfx::Rect r = contentView().bounds();
    const float third = lblWidth();
    m_nameLabel->setFrame({left, 0, third, r.height()});
    if (m_valueField)
        m_valueField->setFrame({third + left, 0, r.width() - third - left - fieldInset, r.height()});
    if (m_switchBtn)
        m_switchBtn->setFrame({r.width() - switchInset - third, (r.height() - CMSwitch::Size.h) / 2,
                               CMSwitch::Size.w, CMSwitch::Size.h});
}
