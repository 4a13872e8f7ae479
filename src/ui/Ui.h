#pragma once
// Windows and controls as data. A form's constructor is its design sheet:
// places in twips, captions, colours as &H00BBGGRR& values. Every property set
// is passed at once to the window host, which mirrors it on the screen.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Shell.h"

namespace quarvel::ui {

using Color = std::uint32_t;  // &H00BBGGRR&

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;  // twips
};

struct Font {
    std::string name = "MS Sans Serif";
    double size = 8.25;
    bool bold = false;
    bool underline = false;
};

// What a picture box, a graphical button or a window icon shows.
struct Picture {
    enum class Kind { None, Resource, ShellIcon, IconFile };
    Kind kind = Kind::None;
    std::string source;  // resource name or icon file
    ShellIcon shell;

    static Picture none() { return {}; }
    static Picture resource(std::string name) { return {Kind::Resource, std::move(name), {}}; }
    static Picture iconFile(std::string path) { return {Kind::IconFile, std::move(path), {}}; }
    static Picture shellIcon(ShellIcon icon) { return {Kind::ShellIcon, {}, icon}; }
    bool operator==(const Picture&) const = default;
};

enum class Prop { Caption, Tooltip, Enabled, Visible, Picture, Text, Value, Drawing };

struct Size {
    double width = 0, height = 0;  // twips
};

// How a drawing's pen meets the pixels already there.
enum class DrawMode { NotXorPen = 10, CopyPen = 13 };

// One thing drawn on a picture box, in twips from the top left of its inner
// area (inside the border).
struct Drawing {
    enum class Kind { Text, FilledBox };
    Kind kind = Kind::Text;
    double left = 0, top = 0, right = 0, bottom = 0;  // a text's right and bottom are unused
    std::string text;
    Color color = 0;
    DrawMode mode = DrawMode::CopyPen;
    bool operator==(const Drawing&) const = default;
};

enum class ControlKind { PictureBox, Label, CommandButton, TextBox, CheckBox, OptionButton, Line };

enum class Align { Left, Center, Right };

// The keys that move the focus inside a group of controls.
enum class NavigationKey { Left, Right, Up, Down, Home, End };

class Form;

class Control {
public:
    Control(Form& owner, ControlKind kind, std::string name, Rect place);
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    Form& form() const { return owner_; }
    ControlKind kind() const { return kind_; }
    const std::string& name() const { return name_; }
    // The number in the control's name: 12 for Picture12. Window hosts use it,
    // with the kind, as the control's identity.
    int number() const { return number_; }
    const Rect& place() const { return place_; }

    const std::string& caption() const { return caption_; }
    void setCaption(std::string c) { set(caption_, std::move(c), Prop::Caption); }
    const std::string& tooltip() const { return tooltip_; }
    void setTooltip(std::string t) { setTooltip(std::move(t), {}); }
    // A tooltip that the ANSI code page cannot hold whole: `full`, in UTF-8,
    // is what the tooltip shows and a screen reader reads, and `t` what the
    // code page holds of it. Every other text stays ANSI.
    void setTooltip(std::string t, std::string full) {
        fullTooltip_ = std::move(full);
        set(tooltip_, std::move(t), Prop::Tooltip);
    }
    // Empty unless the tooltip was given in full.
    const std::string& fullTooltip() const { return fullTooltip_; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool e) { set(enabled_, e, Prop::Enabled); }
    bool visible() const { return visible_; }
    void setVisible(bool v) { set(visible_, v, Prop::Visible); }
    const Picture& picture() const { return picture_; }
    void setPicture(Picture p);

    Color backColor = 0x00C0C0C0;
    Color foreColor = 0x00000000;
    Font font;
    Align align = Align::Left;
    bool graphical = false;  // buttons drawn in their own colour with a picture

    // Repaints the control at once instead of when the system gets round to it.
    void refresh();

    // Whether the keyboard focus can rest here: buttons, boxes, check and
    // option buttons; a picture box only where it serves as a button.
    bool takesFocus() const;
    // Controls sharing a group number other than 0 are one stop of the Tab
    // order, at the place of the first of them, visited inside by the keys
    // their onNavigate answers.
    int tabGroup = 0;

    std::function<void()> onClick;
    // Where an arrow key, Home or End moves the focus from here; nullptr
    // leaves it where it is.
    std::function<Control*(NavigationKey)> onNavigate;
    // Files let go over the control, by their full names, in the order the
    // source gave them. A form with any control that takes them accepts
    // drops from other programs.
    std::function<void(const std::vector<std::string>& files)> onFilesDropped;
    // Asked at a press of the mouse: whether the press may begin dragging
    // the control. A press that moves less than the system's drag distance
    // stays a click.
    std::function<bool()> canDrag;
    // The control was dragged and let go over `target`: another control of
    // the same form, or nullptr for anywhere else. Esc during the drag, or
    // losing the mouse to another window, ends it with no call at all.
    std::function<void(Control* target)> onDragDrop;

    // Keys among a group's controls beyond the arrows. A character typed
    // while the control has the focus, in the ANSI code page: where the
    // focus goes for it; nullptr leaves it where it is.
    std::function<Control*(char typed)> onCharacter;
    // Ctrl with an arrow: the control moves that way, if it may; where the
    // focus follows it, nullptr where nothing moved.
    std::function<Control*(NavigationKey)> onMoveByKey;

protected:
    template <typename T>
    void set(T& field, T value, Prop p) {
        field = std::move(value);
        changed(p);
    }
    void changed(Prop p);

private:
    Form& owner_;
    ControlKind kind_;
    std::string name_;
    int number_ = 0;
    Rect place_;
    std::string caption_;
    std::string tooltip_, fullTooltip_;
    bool enabled_ = true;
    bool visible_ = true;
    Picture picture_;
};

// A picture box also draws: what it draws is kept, so the host repaints it
// whenever the box is uncovered, and is gone only at the next Cls.
class PictureBox : public Control {
public:
    PictureBox(Form& f, std::string name, Rect r) : Control(f, ControlKind::PictureBox, std::move(name), r) {}

    bool border = true;
    // Takes the size of its picture instead of its designed size.
    bool autoSize = false;
    // Pressed like a button: it takes the focus, and Enter or Space is a click.
    bool servesAsButton = false;

    // The horizontal scale: units across the inner width. Zero: twips.
    // The vertical scale is always twips.
    double scaleWidth = 0;
    DrawMode drawMode = DrawMode::CopyPen;
    // Where the next Print goes, in the scale.
    double currentX = 0, currentY = 0;

    double ScaleWidth() const;
    double ScaleHeight() const;
    // A text's extent in the box's font, in the scale.
    double TextWidth(const std::string& text) const;
    double TextHeight(const std::string& text) const;

    // Clears the box to its background colour; printing starts again at the top left.
    void Cls();
    // Prints the text at the current place in the fore colour.
    void Print(const std::string& text);
    // A box filled in the fore colour with the drawing mode, corners in the scale.
    void FillBox(double x1, double y1, double x2, double y2);

    const std::vector<Drawing>& drawings() const { return drawings_; }

private:
    double toTwipsX(double x) const;
    std::vector<Drawing> drawings_;
};

class Label : public Control {
public:
    Label(Form& f, std::string name, Rect r) : Control(f, ControlKind::Label, std::move(name), r) {}
    // Takes the size of its caption on one line instead of its designed size.
    bool autoSize = false;
};

class CommandButton : public Control {
public:
    CommandButton(Form& f, std::string name, Rect r)
        : Control(f, ControlKind::CommandButton, std::move(name), r) {}
    // Enter anywhere in its form clicks the default button, Esc the cancel one.
    bool isDefault = false;
    bool isCancel = false;
};

class TextBox : public Control {
public:
    TextBox(Form& f, std::string name, Rect r) : Control(f, ControlKind::TextBox, std::move(name), r) {
        backColor = 0x00FFFFFF;
    }
    // The text as the user sees it; the host keeps it current while the user types.
    const std::string& text() const { return text_; }
    void setText(std::string t) { set(text_, std::move(t), Prop::Text); }
    // Called by the host when the user has typed: no notice goes back.
    void userTyped(std::string t) { text_ = std::move(t); }
    // Each typed character before it reaches the box; the handler may replace it.
    std::function<void(char& key)> onKeyPress;

private:
    std::string text_;
};

// 0 unchecked, 1 checked.
class CheckBox : public Control {
public:
    CheckBox(Form& f, std::string name, Rect r) : Control(f, ControlKind::CheckBox, std::move(name), r) {}
    int value() const { return value_; }
    void setValue(int v) { set(value_, v, Prop::Value); }
    // Called by the host when the user has clicked the box.
    void userChecked(int v) { value_ = v; }

private:
    int value_ = 0;
};

// The option buttons of a form are one group: selecting one clears the others.
class OptionButton : public Control {
public:
    OptionButton(Form& f, std::string name, Rect r)
        : Control(f, ControlKind::OptionButton, std::move(name), r) {}
    bool value() const { return value_; }
    void setValue(bool v);
    // Called by the host when the user has selected the button; the host
    // has cleared the others on the screen already.
    void userSelected();

private:
    void clearOthers(bool notify);
    bool value_ = false;
};

// A shape used as a rule or a frame: a rectangle's outline, drawn on the form.
struct Shape {
    Rect place;                  // twips
    Color borderColor = 0x00000000;
    int borderWidth = 1;         // pixels
};

// A line drawn on the form itself; it has no window of its own.
struct Line {
    int x1, y1, x2, y2;  // twips
    int width = 1;       // pixels
    Color color = 0x00000000;
};

class Menu {
public:
    Menu(std::string name, std::string caption, int id, int* nextId)
        : name_(std::move(name)), caption_(std::move(caption)), id_(id), nextId_(nextId) {}
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    const std::string& name() const { return name_; }
    const std::string& caption() const { return caption_; }
    bool separator() const { return caption_ == "-"; }
    // A hidden top-level menu stays out of the menu bar and serves as a pop-up.
    bool visible = true;
    // Unique within the form; the host uses it as the menu command's id.
    int id() const { return id_; }

    Menu& add(std::string name, std::string caption);
    const std::vector<std::unique_ptr<Menu>>& items() const { return items_; }

    std::function<void()> onClick;

private:
    std::string name_;
    std::string caption_;
    int id_;
    int* nextId_;
    std::vector<std::unique_ptr<Menu>> items_;
};

enum class BorderStyle { FixedSingle, FixedDialog };
enum class WindowState { Normal = 0, Minimized = 1, Maximized = 2 };
enum class FormProp { Caption, Icon, Visible, WindowState, Position, Lines };

class WindowHost;

class Form {
public:
    Form(WindowHost& host, std::string name, std::string caption, int clientWidth, int clientHeight);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    const std::string& name() const { return name_; }
    const std::string& caption() const { return caption_; }
    void setCaption(std::string c);
    int clientWidth() const { return clientWidth_; }
    int clientHeight() const { return clientHeight_; }

    BorderStyle border = BorderStyle::FixedSingle;
    bool minButton = true;
    bool maxButton = false;
    // A form kept out of the task bar has no button of its own there.
    bool showInTaskbar = true;
    Color backColor = 0x00C0C0C0;
    WindowState designedState = WindowState::Normal;

    const Picture& icon() const { return icon_; }
    void setIcon(Picture p);

    bool loaded() const { return loaded_; }
    bool visible() const { return visible_; }
    WindowState windowState() const { return state_; }
    void setWindowState(WindowState s);
    // Outer position in twips; the size is the host's, frame and menu included.
    int left() const { return left_; }
    int top() const { return top_; }
    void move(int left, int top);
    int width() const;
    int height() const;

    // Creates the form's window and runs Load, when it is not loaded.
    void load();
    // Loads the form when it is not loaded, shows it modeless
    // and brings it to the front.
    void show();
    void hide();
    // Destroys the window; the next show loads the form afresh.
    void unload();
    void bringToFront();
    // Makes the controls' windows now, out of sight, so that the first show
    // only has to paint them.
    void prepareWindows();
    void popupMenu(Menu& menu);
    // Centres the window on a screen of this size, in twips.
    void centre(int screenWidth, int screenHeight);

    const std::vector<Control*>& controls() const { return controls_; }
    const std::vector<Line>& lines() const { return lines_; }
    const std::vector<Shape>& shapes() const { return shapes_; }
    const std::vector<std::unique_ptr<Menu>>& menus() const { return menus_; }
    Control* find(const std::string& name) const;
    Menu* findMenu(const std::string& name) const;
    Menu* findMenu(int id) const;

    // The controls in the order Tab visits them: as laid out, top to bottom,
    // then left to right; a group at the place of its first member, its
    // members in the order they were made.
    std::vector<Control*> tabOrder() const;
    // Where the focus goes when the form opens or comes to the front: its
    // first text box, else its default button, else the first control that
    // takes the focus; nullptr for none.
    virtual Control* InitialFocus() const;

    // Events that the host raises.
    virtual void Load() {}
    virtual void Resize() {}
    virtual void Unload() {}
    // A notification of the form's tray icon, by the mouse message it carries.
    virtual void TrayNotify(std::uint32_t /*mouseMessage*/) {}
    // The shell's taskbar was made anew (Explorer restarted): tray icons are gone.
    virtual void TaskbarCreated() {}
    // The program was started again while this one runs, and asks it to come up.
    virtual void AnotherStart() {}
    // Esc in a form without a cancel button: what its close box does.
    virtual void EscapeKey() { hostClosed(); }
    // The desk's hotkey was pressed, wherever the focus was.
    virtual void Hotkey() {}
    void hostResized(WindowState s);
    // The window was shown or hidden by something other than the form.
    void hostShown(bool shown) { visible_ = shown; }
    void hostMoved(int left, int top);
    void hostClosed();

    WindowHost& host() const { return host_; }

protected:
    void addLine(Line l) { lines_.push_back(l); }
    void addShape(Shape s) { shapes_.push_back(s); }
    Menu& addMenu(std::string name, std::string caption);

private:
    friend class Control;
    void adopt(Control* c) { controls_.push_back(c); }
    void notify(FormProp p);

    WindowHost& host_;
    std::string name_;
    std::string caption_;
    int clientWidth_;
    int clientHeight_;
    Picture icon_;
    bool loaded_ = false;
    bool visible_ = false;
    WindowState state_ = WindowState::Normal;
    int left_ = 0, top_ = 0;
    std::vector<Control*> controls_;
    std::vector<Line> lines_;
    std::vector<Shape> shapes_;
    std::vector<std::unique_ptr<Menu>> menus_;
    int nextMenuId_ = 1;
};

// What mirrors forms on a screen: the Win32 renderer, or the headless one of
// the tests. It is told every change as it happens.
class WindowHost {
public:
    virtual ~WindowHost() = default;
    virtual void create(Form& form) = 0;
    virtual void destroy(Form& form) = 0;
    virtual void formChanged(Form& form, FormProp what) = 0;
    virtual void controlChanged(Control& control, Prop what) = 0;
    virtual void refresh(Control& control) = 0;
    virtual void bringToFront(Form& form) = 0;
    // Outer size of the form's window in twips.
    virtual int outerWidth(const Form& form) = 0;
    virtual int outerHeight(const Form& form) = 0;
    // The area inside a control's border, and a text's extent in its font.
    virtual Size innerSize(const Control& control) = 0;
    virtual Size textExtent(const Control& control, const std::string& text) = 0;
    // Shows a pop-up menu at the mouse and returns once it has closed; the
    // chosen entry's onClick has run by then.
    virtual void popupMenu(Form& form, Menu& menu) = 0;
    // Makes the windows of a loaded form's controls ahead of its first show.
    virtual void prepare(Form& form) = 0;
};

}  // namespace quarvel::ui
