#include "ofSystemUtils.h"

#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>

#include <memory>
#include <utility>

#include "ofAppGLFWWindow.h"
#include "ofLog.h"

namespace {

ofSaveDialogHook& saveHook() {
    static ofSaveDialogHook hook;
    return hook;
}

ofTextBoxDialogHook& textBoxHook() {
    static ofTextBoxDialogHook hook;
    return hook;
}

// GTK is only brought up when the first dialog is shown: the window layer
// is GLFW, and a run that never opens a dialog should not need GTK at all.
bool ensureGtk() {
    static const bool ready = [] {
        // gtk_init would switch the process to the user's locale, after which
        // printf and strtod use a decimal comma in many languages and number
        // texts written or read elsewhere (the settings file) go wrong.
        gtk_disable_setlocale();
        const bool opened = gtk_init_check(nullptr, nullptr) == TRUE;
        // GTK's handler of X errors replaced the window's, and would stay
        // silent about errors on the window's connection.
        of_detail::reinstateDisplayErrorHandler();
        return opened;
    }();
    if (!ready) ofLogError("ofSystemUtils") << "cannot open a dialog: GTK could not be initialised (no display?)";
    return ready;
}

// A destroyed GTK window only leaves the screen once GTK has sent its
// requests and handled the resulting events; the application's own loop
// does not run GTK's.
void flushGtkEvents() {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    // Requests such as unmapping the dialog may still sit in the client's
    // buffer; the application's loop never flushes GTK's connection.
    if (GdkDisplay* display = gdk_display_get_default()) gdk_display_sync(display);
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

struct GtkWidgetDestroyer {
    void operator()(GtkWidget* widget) const {
        gtk_widget_destroy(widget);
        flushGtkEvents();
    }
};
using GtkWidgetPtr = std::unique_ptr<GtkWidget, GtkWidgetDestroyer>;

struct GFreeDeleter {
    void operator()(gchar* text) const { g_free(text); }
};
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;

// While a dialog runs in GTK's loop the application's loop stands still, and
// with it the handling of the application window's events: the window
// manager's pings would go unanswered, and it would mark the window as not
// responding and offer to kill it, losing the exit's save. GTK's loop
// handles that window's events whenever its connection has some, and a few
// times a second besides: Xlib may already have read an event off the
// connection (during another request) that the watch then never sees.
class ApplicationWindowKeptAnswering {
public:
    ApplicationWindowKeptAnswering() {
        const int fd = of_detail::displayConnectionFd();
        if (fd < 0) return;
        of_detail::answerDisplayWhileModal();  // what arrived before the watch
        source_ = g_unix_fd_add(fd, G_IO_IN, answer, nullptr);
        timer_ = g_timeout_add(kAnswerIntervalMs, answerNow, nullptr);
    }
    ~ApplicationWindowKeptAnswering() {
        if (source_ != 0) g_source_remove(source_);
        if (timer_ != 0) g_source_remove(timer_);
    }
    ApplicationWindowKeptAnswering(const ApplicationWindowKeptAnswering&) = delete;
    ApplicationWindowKeptAnswering& operator=(const ApplicationWindowKeptAnswering&) = delete;

private:
    static gboolean answer(gint, GIOCondition, gpointer) { return answerNow(nullptr); }
    static gboolean answerNow(gpointer) {
        of_detail::answerDisplayWhileModal();
        return G_SOURCE_CONTINUE;
    }
    // Well inside the few seconds a window manager waits for a ping's answer.
    static constexpr guint kAnswerIntervalMs = 250;
    guint source_ = 0;
    guint timer_ = 0;
};

// After a dialog, keyboard input belongs to the application window again,
// and whatever reached that window while the dialog was open is dropped:
// the operator meant none of it for the application.
void returnToApplicationWindow() {
    of_detail::discardQueuedInput();
    of_detail::focusWindow();
}

// Takes the keyboard focus the moment the dialog is on screen. Presenting
// the window asks with the time of the last event this toolkit saw, which
// the X server ignores once the application window took the focus later
// (without a window manager every dialog after the first would open
// without focus); "now" is never too old.
gboolean focusWhenMapped(GtkWidget* widget, GdkEvent*, gpointer) {
    if (GdkWindow* window = gtk_widget_get_window(widget)) gdk_window_focus(window, GDK_CURRENT_TIME);
    return FALSE;
}

// A dialog belongs to the application window: window managers keep it
// above that window and block input to it while the dialog is open.
void prepareModal(GtkWidget* dialog) {
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_widget_realize(dialog);
    GdkDisplay* display = gtk_widget_get_display(dialog);
    const unsigned long parentId = of_detail::nativeWindowId();
    if (parentId != 0 && GDK_IS_X11_DISPLAY(display)) {
        GdkWindow* parent = gdk_x11_window_foreign_new_for_display(display, parentId);
        if (parent) {
            gdk_window_set_transient_for(gtk_widget_get_window(dialog), parent);
            g_object_unref(parent);
        }
    }
    g_signal_connect(dialog, "map-event", G_CALLBACK(focusWhenMapped), nullptr);
}

// GTK's own entry buffer stops taking text at 65,535 bytes and says nothing,
// while a name or an affiliation may be a megabyte; this buffer keeps all
// of it. Positions and lengths count characters, as GTK asks.
struct WholeTextBuffer {
    GtkEntryBuffer parent;
    GString* text;
    guint length;
};
struct WholeTextBufferClass {
    GtkEntryBufferClass parent;
};
G_DEFINE_TYPE(WholeTextBuffer, whole_text_buffer, GTK_TYPE_ENTRY_BUFFER)

WholeTextBuffer* asWholeText(GtkEntryBuffer* buffer) { return reinterpret_cast<WholeTextBuffer*>(buffer); }

const gchar* wholeTextGet(GtkEntryBuffer* buffer, gsize* bytes) {
    WholeTextBuffer* self = asWholeText(buffer);
    if (bytes) *bytes = self->text->len;
    return self->text->str;
}

guint wholeTextLength(GtkEntryBuffer* buffer) { return asWholeText(buffer)->length; }

gsize byteOffset(const gchar* text, guint characters) {
    return static_cast<gsize>(g_utf8_offset_to_pointer(text, characters) - text);
}

guint wholeTextInsert(GtkEntryBuffer* buffer, guint position, const gchar* chars, guint count) {
    WholeTextBuffer* self = asWholeText(buffer);
    position = MIN(position, self->length);
    g_string_insert_len(self->text, static_cast<gssize>(byteOffset(self->text->str, position)), chars,
                        static_cast<gssize>(byteOffset(chars, count)));
    self->length += count;
    gtk_entry_buffer_emit_inserted_text(buffer, position, chars, count);
    return count;
}

guint wholeTextDelete(GtkEntryBuffer* buffer, guint position, guint count) {
    WholeTextBuffer* self = asWholeText(buffer);
    position = MIN(position, self->length);
    count = MIN(count, self->length - position);
    if (count == 0) return 0;
    const gsize start = byteOffset(self->text->str, position);
    const gsize end = start + byteOffset(self->text->str + start, count);
    g_string_erase(self->text, static_cast<gssize>(start), static_cast<gssize>(end - start));
    self->length -= count;
    gtk_entry_buffer_emit_deleted_text(buffer, position, count);
    return count;
}

void wholeTextFinalize(GObject* object) {
    g_string_free(reinterpret_cast<WholeTextBuffer*>(object)->text, TRUE);
    G_OBJECT_CLASS(whole_text_buffer_parent_class)->finalize(object);
}

void whole_text_buffer_init(WholeTextBuffer* self) {
    self->text = g_string_new("");
    self->length = 0;
}

void whole_text_buffer_class_init(WholeTextBufferClass* type) {
    G_OBJECT_CLASS(type)->finalize = wholeTextFinalize;
    GtkEntryBufferClass* buffer = GTK_ENTRY_BUFFER_CLASS(type);
    buffer->get_text = wholeTextGet;
    buffer->get_length = wholeTextLength;
    buffer->insert_text = wholeTextInsert;
    buffer->delete_text = wholeTextDelete;
}

std::string lastPathComponent(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

ofFileDialogResult runSaveDialog(const std::string& defaultName, const std::string& messageName) {
    ofFileDialogResult result;
    if (!ensureGtk()) return result;

    GtkWidgetPtr dialog(gtk_file_chooser_dialog_new(messageName.c_str(), nullptr, GTK_FILE_CHOOSER_ACTION_SAVE,
                                                    "_Cancel", GTK_RESPONSE_CANCEL, "_Save",
                                                    GTK_RESPONSE_ACCEPT, nullptr));
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog.get());
    gtk_file_chooser_set_current_name(chooser, defaultName.c_str());
    gtk_dialog_set_default_response(GTK_DIALOG(dialog.get()), GTK_RESPONSE_ACCEPT);
    prepareModal(dialog.get());
    gtk_window_set_keep_above(GTK_WINDOW(dialog.get()), TRUE);
    gtk_widget_show_all(dialog.get());
    gtk_window_present(GTK_WINDOW(dialog.get()));

    {
        ApplicationWindowKeptAnswering answering;
        if (gtk_dialog_run(GTK_DIALOG(dialog.get())) == GTK_RESPONSE_ACCEPT) {
            GCharPtr chosen(gtk_file_chooser_get_filename(chooser));
            if (chosen) result.filePath = chosen.get();
        }
    }
    dialog.reset();
    returnToApplicationWindow();

    result.fileName = lastPathComponent(result.filePath);
    result.bSuccess = !result.filePath.empty();
    return result;
}

std::string runTextBoxDialog(const std::string& question, const std::string& text, bool* confirmed) {
    if (confirmed) *confirmed = false;
    if (!ensureGtk()) return text;

    // The question is operator text (it can hold the current affiliation),
    // so it goes in as an argument, never as the format.
    GtkWidgetPtr dialog(gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
                                               "%s", question.c_str()));
    gtk_dialog_add_buttons(GTK_DIALOG(dialog.get()), "_OK", GTK_RESPONSE_OK, "_Cancel", GTK_RESPONSE_CANCEL,
                           nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog.get()), GTK_RESPONSE_OK);

    GtkEntryBuffer* buffer = GTK_ENTRY_BUFFER(g_object_new(whole_text_buffer_get_type(), nullptr));
    GtkWidget* entry = gtk_entry_new_with_buffer(buffer);
    g_object_unref(buffer);  // the entry holds it from here on
    gtk_entry_set_text(GTK_ENTRY(entry), text.c_str());
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    gtk_widget_set_size_request(entry, 300, -1);
    GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog.get()));
    gtk_container_add(GTK_CONTAINER(area), entry);  // owned by the dialog from here on

    prepareModal(dialog.get());
    gtk_window_set_keep_above(GTK_WINDOW(dialog.get()), TRUE);
    gtk_widget_show_all(dialog.get());
    gtk_widget_grab_focus(entry);
    gtk_window_present(GTK_WINDOW(dialog.get()));

    std::string answer = text;
    bool ok = false;
    {
        ApplicationWindowKeptAnswering answering;
        ok = gtk_dialog_run(GTK_DIALOG(dialog.get())) == GTK_RESPONSE_OK;
    }
    if (ok) answer = gtk_entry_get_text(GTK_ENTRY(entry));
    dialog.reset();
    returnToApplicationWindow();

    if (confirmed) *confirmed = ok;
    return answer;
}

}  // namespace

std::string ofFileDialogResult::getName() const { return fileName; }
std::string ofFileDialogResult::getPath() const { return filePath; }

ofFileDialogResult ofSystemSaveDialog(const std::string& defaultName, const std::string& messageName) {
    if (saveHook()) return saveHook()(defaultName, messageName);
    return runSaveDialog(defaultName, messageName);
}

std::string ofSystemTextBoxDialog(const std::string& question, const std::string& text, bool* confirmed) {
    if (textBoxHook()) {
        bool ok = false;
        std::string answer = textBoxHook()(question, text, &ok);
        if (confirmed) *confirmed = ok;
        return answer;
    }
    return runTextBoxDialog(question, text, confirmed);
}

void ofSetSaveDialogHook(ofSaveDialogHook hook) { saveHook() = std::move(hook); }
void ofSetTextBoxDialogHook(ofTextBoxDialogHook hook) { textBoxHook() = std::move(hook); }
