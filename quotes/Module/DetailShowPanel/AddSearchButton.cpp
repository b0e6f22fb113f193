/*
 * A search field under a face made of an image and a label. Touches pass through the face to the
 * field. Starting an edit hides the face and clears the text, and ending the edit shows the face
 * again. The Relay is set as the field's delegate in setUp and forwards the begin and end of
 * editing to the button through a weak reference. setUp also subscribes to text-change
 * notifications, which reach the button's delegate only while this button is editing. Edits go
 * unseen until setUp has run, and the destructor drops the subscription.
 */
#include "Module/DetailShowPanel/AddSearchButton.h"

#include "base/NotificationCenter.h"
#include "gfx/Font.h"
#include "gfx/Image.h"

// The field's delegate: editing shows and hides the face.
struct AddSearchButton::Relay : ui::TextFieldDelegate {
    // Weak, so the field's delegate does not keep the button alive; once the button is gone the
    // callbacks do nothing.
    base::Weak<AddSearchButton> owner;
    base::Opt<void> didBeginEditing(ui::TextField &) override {
        if (auto o = owner.lock())
            o->didBeginEditing();
        return {};
    }
    base::Opt<void> didEndEditing(ui::TextField &) override {
        if (auto o = owner.lock())
            o->didEndEditing();
        return {};
    }
};

AddSearchButton::AddSearchButton(gfx::Rect frame) : ui::View(frame) {
    float w = frame.width(), h = frame.height();
    // The field is inset 5 points from the left and top and 8 points shorter than the button.
    m_searchField = base::make<ui::TextField>(gfx::Rect{5, 5, w - 5, h - 8});
    // A left view that is always shown keeps the text clear of the background's left edge.
    m_searchField->setLeftView(base::make<ui::ImageView>(gfx::Image::named("space_holder.png")),
                               ui::TextField::ViewMode::Always);
    m_searchField->setBackground(gfx::Image::named("add_background.png", 11, 11));
    m_searchField->setPlaceholder("拼音或代码");
    m_searchField->setTextColor(gfx::Color::black());
    m_searchField->setFont(gfx::Font::system(FontSize));
    m_searchField->setContentVerticalAlignment(ui::TextField::VAlign::Center);
    m_searchField->autocapitalize = false;
    m_searchField->autocorrect = false;
    m_searchField->tag = SearchFieldTag;
    addSubview(m_searchField);

    // The face sits over the field at FaceFrame, and its label fills the face's whole frame.
    m_frontImageView = base::make<ui::ImageView>(FaceFrame, gfx::Image::named("add_compare.png"));
    auto face = base::make<ui::Label>(gfx::Rect{0, 0, FaceFrame.width(), FaceFrame.height()});
    face->setText("叠加股票");
    face->setTextAlignment(gfx::Align::Center);
    face->setFont(gfx::Font::system(FontSize));
    face->setTextColor(gfx::Color::rgba(220 / 255.0f, 220 / 255.0f, 220 / 255.0f));
    face->setBackgroundColor(gfx::Color::clear());
    m_frontImageView->addSubview(face);
    // The face lets touches through to the field below it.
    m_frontImageView->userInteractionEnabled = false;
    addSubview(m_frontImageView);
}

AddSearchButton::~AddSearchButton() {
    // Drops the observer that setUp registered, so the notification center no longer calls into
    // this button.
    base::NotificationCenter::shared().removeObserver(this);
}

void AddSearchButton::setUp() {
    ui::View::setUp();
    base::Weak<AddSearchButton> weak = weakSelf<AddSearchButton>();
    m_relay = base::make<Relay>();
    m_relay->owner = weak;
    m_searchField->delegate = m_relay;
    // The block captures the weak reference, so a notification that arrives after the button is
    // gone does nothing.
    base::NotificationCenter::shared().addObserver(weak, ui::TextField::TextDidChangeNotification,
                                                   [weak](const base::Notification &n) {
                                                       if (auto self = weak.lock())
                                                           self->textDidChange(n);
                                                   });
}

void AddSearchButton::DismissKeyPad() {
    m_searchField->resignFirstResponder();
}

void AddSearchButton::didBeginEditing() {
    m_frontImageView->setHidden(true);
    // Each new edit starts from an empty field, whatever the last search left in it.
    m_searchField->setText("");
    m_searchFieldEditing = true;
}

void AddSearchButton::didEndEditing() {
    m_frontImageView->setHidden(false);
    m_searchFieldEditing = false;
}

void AddSearchButton::textDidChange(const base::Notification &notification) {
    // The notification comes for any text field. The change is passed on only when the sender is a
    // text field, this button is editing, and the sender holds focus.
    auto field = std::dynamic_pointer_cast<ui::TextField>(notification.object);
    if (!field || !m_searchFieldEditing || !field->isFirstResponder())
        return;
    if (auto d = delegate.lock())
        d->ReturnSearchFieldText(field->text());
}
