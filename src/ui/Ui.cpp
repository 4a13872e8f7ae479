#include "ui/Ui.h"

#include <algorithm>
#include <cctype>

namespace quarvel::ui {

namespace {

int TrailingNumber(const std::string& name) {
    size_t i = name.size();
    while (i > 0 && std::isdigit(static_cast<unsigned char>(name[i - 1]))) --i;
    return i == name.size() ? 0 : std::stoi(name.substr(i));
}

Menu* FindIn(const std::vector<std::unique_ptr<Menu>>& menus, const std::function<bool(Menu&)>& match) {
    for (const auto& m : menus) {
        if (match(*m)) return m.get();
        if (Menu* inner = FindIn(m->items(), match)) return inner;
    }
    return nullptr;
}

}  // namespace

Control::Control(Form& owner, ControlKind kind, std::string name, Rect place)
    : owner_(owner), kind_(kind), name_(std::move(name)), number_(TrailingNumber(name_)), place_(place) {
    owner_.adopt(this);
}

void Control::setPicture(Picture p) { set(picture_, std::move(p), Prop::Picture); }

void Control::changed(Prop p) {
    if (owner_.loaded()) owner_.host().controlChanged(*this, p);
}

void Control::refresh() {
    if (owner_.loaded()) owner_.host().refresh(*this);
}

double PictureBox::ScaleWidth() const {
    double inner = form().host().innerSize(*this).width;
    return scaleWidth > 0 ? scaleWidth : inner;
}

double PictureBox::ScaleHeight() const { return form().host().innerSize(*this).height; }

double PictureBox::toTwipsX(double x) const {
    if (scaleWidth <= 0) return x;
    return x * form().host().innerSize(*this).width / scaleWidth;
}

double PictureBox::TextWidth(const std::string& text) const {
    double twips = form().host().textExtent(*this, text).width;
    if (scaleWidth <= 0) return twips;
    double inner = form().host().innerSize(*this).width;
    return inner > 0 ? twips * scaleWidth / inner : 0;
}

double PictureBox::TextHeight(const std::string& text) const {
    return form().host().textExtent(*this, text).height;
}

void PictureBox::Cls() {
    drawings_.clear();
    currentX = currentY = 0;
    changed(Prop::Drawing);
}

void PictureBox::Print(const std::string& text) {
    Drawing d;
    d.kind = Drawing::Kind::Text;
    d.left = toTwipsX(currentX);
    d.top = currentY;
    d.text = text;
    d.color = foreColor;
    drawings_.push_back(std::move(d));
    // As a line printed: the next one starts at the left, a line lower.
    currentX = 0;
    currentY += TextHeight(text);
    changed(Prop::Drawing);
}

void PictureBox::FillBox(double x1, double y1, double x2, double y2) {
    Drawing d;
    d.kind = Drawing::Kind::FilledBox;
    d.left = toTwipsX(std::min(x1, x2));
    d.right = toTwipsX(std::max(x1, x2));
    d.top = std::min(y1, y2);
    d.bottom = std::max(y1, y2);
    d.color = foreColor;
    d.mode = drawMode;
    drawings_.push_back(std::move(d));
    changed(Prop::Drawing);
}

void OptionButton::setValue(bool v) {
    set(value_, v, Prop::Value);
    if (v) clearOthers(true);
}

void OptionButton::userSelected() {
    value_ = true;
    clearOthers(false);
}

void OptionButton::clearOthers(bool notify) {
    for (Control* c : form().controls()) {
        auto* other = dynamic_cast<OptionButton*>(c);
        if (!other || other == this || !other->value_) continue;
        if (notify) other->setValue(false);
        else other->value_ = false;
    }
}

Menu& Menu::add(std::string name, std::string caption) {
    int id = (*nextId_)++;
    items_.push_back(std::make_unique<Menu>(std::move(name), std::move(caption), id, nextId_));
    return *items_.back();
}

Form::Form(WindowHost& host, std::string name, std::string caption, int clientWidth, int clientHeight)
    : host_(host), name_(std::move(name)), caption_(std::move(caption)),
      clientWidth_(clientWidth), clientHeight_(clientHeight) {}

Form::~Form() = default;

void Form::notify(FormProp p) {
    if (loaded_) host_.formChanged(*this, p);
}

void Form::setCaption(std::string c) {
    caption_ = std::move(c);
    notify(FormProp::Caption);
}

void Form::setIcon(Picture p) {
    icon_ = std::move(p);
    notify(FormProp::Icon);
}

void Form::setWindowState(WindowState s) {
    if (state_ == s) return;
    state_ = s;
    notify(FormProp::WindowState);
    if (loaded_) Resize();
}

void Form::move(int left, int top) {
    left_ = left;
    top_ = top;
    notify(FormProp::Position);
}

int Form::width() const { return host_.outerWidth(*this); }
int Form::height() const { return host_.outerHeight(*this); }

void Form::load() {
    if (loaded_) return;
    loaded_ = true;
    state_ = designedState;
    host_.create(*this);
    Load();
}

void Form::show() {
    load();
    if (!loaded_) return;  // Load unloaded the form again
    if (!visible_) {
        visible_ = true;
        // Resize comes before the window is put on the screen: a form that
        // it hides at once (the desk, shown minimised into the tray) never
        // flashes on the screen or in the task bar.
        if (state_ != WindowState::Normal) Resize();
        if (visible_) notify(FormProp::Visible);
    }
    if (visible_) host_.bringToFront(*this);
}

void Form::hide() {
    if (!loaded_ || !visible_) return;
    visible_ = false;
    notify(FormProp::Visible);
}

void Form::unload() {
    if (!loaded_) return;
    Unload();
    visible_ = false;
    loaded_ = false;
    host_.destroy(*this);
}

void Form::bringToFront() {
    if (loaded_) host_.bringToFront(*this);
}

void Form::prepareWindows() {
    if (loaded_) host_.prepare(*this);
}

void Form::centre(int screenWidth, int screenHeight) {
    move((screenWidth - width()) / 2, (screenHeight - height()) / 2);
}

void Form::popupMenu(Menu& menu) {
    if (loaded_) host_.popupMenu(*this, menu);
}

void Form::hostResized(WindowState s) {
    if (state_ == s) return;
    state_ = s;
    Resize();
}

void Form::hostMoved(int left, int top) {
    left_ = left;
    top_ = top;
}

void Form::hostClosed() { unload(); }

bool Control::takesFocus() const {
    switch (kind_) {
        case ControlKind::CommandButton:
        case ControlKind::TextBox:
        case ControlKind::CheckBox:
        case ControlKind::OptionButton:
            return true;
        case ControlKind::PictureBox:
            return static_cast<const PictureBox*>(this)->servesAsButton;
        case ControlKind::Label:
        case ControlKind::Line:
            return false;
    }
    return false;
}

std::vector<Control*> Form::tabOrder() const {
    // Each control sorts at its group's first member, then by the order the
    // controls were made, which keeps a group's members together.
    std::vector<const Control*> leaders(controls_.size());
    for (size_t i = 0; i < controls_.size(); ++i) {
        leaders[i] = controls_[i];
        for (size_t j = 0; j < i && controls_[i]->tabGroup != 0; ++j)
            if (controls_[j]->tabGroup == controls_[i]->tabGroup) {
                leaders[i] = controls_[j];
                break;
            }
    }
    std::vector<size_t> order(controls_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const Rect &pa = leaders[a]->place(), &pb = leaders[b]->place();
        if (pa.top != pb.top) return pa.top < pb.top;
        return pa.left < pb.left;
    });
    std::vector<Control*> sorted;
    for (size_t i : order) sorted.push_back(controls_[i]);
    return sorted;
}

Control* Form::InitialFocus() const {
    std::vector<Control*> order = tabOrder();
    auto ready = [](const Control* c) { return c->takesFocus() && c->enabled() && c->visible(); };
    for (Control* c : order)
        if (c->kind() == ControlKind::TextBox && ready(c)) return c;
    for (Control* c : order)
        if (auto* button = dynamic_cast<CommandButton*>(c); button && button->isDefault && ready(c)) return c;
    for (Control* c : order)
        if (ready(c)) return c;
    return nullptr;
}

Menu& Form::addMenu(std::string name, std::string caption) {
    int id = nextMenuId_++;
    menus_.push_back(std::make_unique<Menu>(std::move(name), std::move(caption), id, &nextMenuId_));
    return *menus_.back();
}

Control* Form::find(const std::string& name) const {
    for (Control* c : controls_)
        if (c->name() == name) return c;
    return nullptr;
}

Menu* Form::findMenu(const std::string& name) const {
    return FindIn(menus_, [&](Menu& m) { return m.name() == name; });
}

Menu* Form::findMenu(int id) const {
    return FindIn(menus_, [&](Menu& m) { return m.id() == id; });
}

}  // namespace quarvel::ui
