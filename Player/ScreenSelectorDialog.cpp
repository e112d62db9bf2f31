// The screen selector's GTK 3 dialog. Contents:
//   - start-up and modifiers
//   - the banner and the graphics page
//   - capture
//   - the input page
//   - the dialog
#include "Player/ScreenSelectorDialog.h"

#include "Player/CenterWindowOnParent.h"
#include "Player/ScreenSelectorKeys.h"
#include "Player/TabPages.h"

#include <algorithm>
#include <gtk/gtk.h>

// =====================================================================================================
// start-up and modifiers
// =====================================================================================================
namespace
{
enum
{
    kSelectorPlay = 1,
    kSelectorQuit = 2
};

// The banner's place: 291 × 100 dialog units at the dialogs' 8-point font.
const int kBannerWidth = 436;
const int kBannerHeight = 163;
// Capture waits this long for input before looking at the joysticks again.
const unsigned kCapturePollMilliseconds = 20;
// The dialog looks this often for a termination signal (SIGINT, SIGTERM), which only raises a flag.
const unsigned kCloseRequestPollMilliseconds = 20;

bool StartSelectorGtk()
{
    static bool s_Started = false;
    if (!s_Started)
    {
        // The engine formats and parses numbers in the C locale; GTK would switch to the user's.
        gtk_disable_setlocale();
        s_Started = gtk_init_check(nullptr, nullptr);
    }
    return s_Started;
}
} // namespace

bool ScreenSelectorDialog::IsModifierHeld()
{
    if (!StartSelectorGtk())
        return false;
    const guint state = gdk_keymap_get_modifier_state(gdk_keymap_get_for_display(gdk_display_get_default()));
    return (state & (GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK)) != 0;
}

// =====================================================================================================
// the banner and the graphics page
// =====================================================================================================
namespace
{
// "ScreenSelector.bmp" of the data folder: a larger picture shows its centre, a smaller one sits centred
// in the banner's place; without the file the place stays empty.
GtkWidget* CreateSelectorBanner(ScreenSelectorDialogHost& host)
{
    GtkWidget* image = gtk_image_new();
    gtk_widget_set_size_request(image, kBannerWidth, kBannerHeight);
    const std::string path = host.GetBannerPath();
    GdkPixbuf* banner = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
    if (banner == nullptr)
        return image;
    const int width = gdk_pixbuf_get_width(banner);
    const int height = gdk_pixbuf_get_height(banner);
    const int shownWidth = std::min(width, kBannerWidth);
    const int shownHeight = std::min(height, kBannerHeight);
    GdkPixbuf* shown = gdk_pixbuf_new_subpixbuf(banner, (width - shownWidth) / 2, (height - shownHeight) / 2,
                                                shownWidth, shownHeight);
    gtk_image_set_from_pixbuf(GTK_IMAGE(image), shown);
    g_object_unref(shown);
    g_object_unref(banner);
    return image;
}

GtkComboBoxText* CreateSelectorList(const std::vector<std::string>& texts, int selected)
{
    GtkComboBoxText* list = GTK_COMBO_BOX_TEXT(gtk_combo_box_text_new());
    for (const std::string& text : texts)
        gtk_combo_box_text_append_text(list, text.c_str());
    if (selected >= 0 && selected < int(texts.size()))
        gtk_combo_box_set_active(GTK_COMBO_BOX(list), selected);
    return list;
}

// The graphics page's controls, found again by name when the choice is read.
const char* const kResolutionControl = "resolution";
const char* const kWindowedControl = "windowed";
const char* const kQualityControl = "quality";

GtkWidget* CreateGraphicsPage(ScreenSelectorDialogHost& model)
{
    GtkGrid* grid = GTK_GRID(gtk_grid_new());
    gtk_grid_set_row_spacing(grid, 6);
    gtk_grid_set_column_spacing(grid, 12);
    gtk_container_set_border_width(GTK_CONTAINER(grid), 10);
    GtkWidget* resolution = GTK_WIDGET(CreateSelectorList(model.GetResolutionTexts(), model.GetInitialResolution()));
    gtk_widget_set_name(resolution, kResolutionControl);
    GtkWidget* windowed = gtk_check_button_new_with_label("Windowed");
    gtk_widget_set_name(windowed, kWindowedControl);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(windowed), model.GetInitialWindowed());
    GtkWidget* quality = GTK_WIDGET(CreateSelectorList(model.GetQualityNames(), model.GetInitialQuality()));
    gtk_widget_set_name(quality, kQualityControl);
    gtk_grid_attach(grid, gtk_label_new("Screen resolution"), 0, 0, 1, 1);
    gtk_grid_attach(grid, resolution, 1, 0, 1, 1);
    gtk_grid_attach(grid, windowed, 2, 0, 1, 1);
    gtk_grid_attach(grid, gtk_label_new("Graphics quality"), 0, 1, 1, 1);
    gtk_grid_attach(grid, quality, 1, 1, 1, 1);
    return GTK_WIDGET(grid);
}

// =====================================================================================================
// capture
// =====================================================================================================
struct CapturedInput
{
    int key = 0;         // the first key or mouse button that went down
    bool closed = false; // the capture window was closed
};

gboolean OnCaptureKeyPress(GtkWidget*, GdkEventKey* event, gpointer data)
{
    // The unshifted key: Shift+1 is the key 1.
    guint keyValue = event->keyval;
    gdk_keymap_translate_keyboard_state(gdk_keymap_get_for_display(gdk_display_get_default()),
                                        event->hardware_keycode, GdkModifierType(0), event->group, &keyValue,
                                        nullptr, nullptr, nullptr);
    CapturedInput& captured = *static_cast<CapturedInput*>(data);
    if (captured.key == 0)
        captured.key = GdkKeyValueToKeyCode(keyValue);
    return TRUE;
}

gboolean OnCaptureButtonPress(GtkWidget*, GdkEventButton* event, gpointer data)
{
    // The double click that opened the capture is followed by GDK's double-click event: only a fresh
    // press counts.
    CapturedInput& captured = *static_cast<CapturedInput*>(data);
    if (event->type == GDK_BUTTON_PRESS && captured.key == 0)
        captured.key = GdkButtonToKeyCode(event->button);
    return TRUE;
}

gboolean OnCaptureClose(GtkWidget*, GdkEvent*, gpointer data)
{
    static_cast<CapturedInput*>(data)->closed = true;
    return TRUE;
}

GtkWidget* CreateCaptureWindow(GtkWindow* selector, std::string prompt, CapturedInput& captured)
{
    for (size_t at = prompt.find("\r\n"); at != std::string::npos; at = prompt.find("\r\n", at))
        prompt.erase(at, 1);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Input Configuration");
    gtk_window_set_transient_for(GTK_WINDOW(window), selector);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER_ON_PARENT);
    gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_UTILITY);
    gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    GtkWidget* label = gtk_label_new(prompt.c_str());
    gtk_container_set_border_width(GTK_CONTAINER(window), 10);
    gtk_container_add(GTK_CONTAINER(window), label);
    gtk_widget_add_events(window, GDK_KEY_PRESS_MASK | GDK_BUTTON_PRESS_MASK);
    g_signal_connect(window, "key-press-event", G_CALLBACK(OnCaptureKeyPress), &captured);
    g_signal_connect(window, "button-press-event", G_CALLBACK(OnCaptureButtonPress), &captured);
    g_signal_connect(window, "delete-event", G_CALLBACK(OnCaptureClose), &captured);
    return window;
}

struct CaptureState
{
    ScreenSelectorDialogHost* host = nullptr;
    CapturedInput captured;
    bool joystick = false;
    bool first = true;
    bool found = false;
    int movedJoystick = 0;
    int movedAxis = 0;
    GMainLoop* loop = nullptr;
};

// One look at the input (the first right after the joysticks' snapshot): the capture ends with a key or
// button (or, for a joystick axis, with the axis that moved, or with Escape or the left mouse button).
gboolean PollCapture(gpointer data)
{
    CaptureState& state = *static_cast<CaptureState*>(data);
    ScreenSelectorDialogHost& host = *state.host;
    const bool moved = !state.first && host.PollCapture(state.movedJoystick, state.movedAxis);
    state.first = false;
    const int key = state.captured.key;
    // Being told to end closes the capture with the selector.
    bool done = state.captured.closed || host.IsCloseRequested();
    if (state.joystick)
    {
        state.found = moved;
        done = done || state.found || key == 27 || key == 323;
    }
    else
    {
        state.found = key != 0;
        done = done || state.found;
    }
    if (done)
        g_main_loop_quit(state.loop);
    return G_SOURCE_CONTINUE;
}

// Waits for a key or mouse button, or (joystick) for an axis to move; Escape, the left mouse button or
// closing the window cancels a joystick capture. False when nothing was captured.
bool CaptureSelectorInput(ScreenSelectorDialogHost& host, GtkWindow* selector, const std::string& prompt,
                          bool joystick, int& key, int& movedJoystick, int& movedAxis)
{
    CaptureState state;
    state.host = &host;
    state.joystick = joystick;
    state.loop = g_main_loop_new(nullptr, FALSE);
    GtkWidget* window = CreateCaptureWindow(selector, prompt, state.captured);
    gtk_widget_show_all(window);
    gtk_widget_set_sensitive(GTK_WIDGET(selector), FALSE);
    gtk_grab_add(window);
    host.BeginCapture();
    PollCapture(&state);
    const guint poll = g_timeout_add(kCapturePollMilliseconds, PollCapture, &state);
    g_main_loop_run(state.loop);
    g_source_remove(poll);
    g_main_loop_unref(state.loop);
    key = state.captured.key;
    movedJoystick = state.movedJoystick;
    movedAxis = state.movedAxis;

    host.EndCapture();
    gtk_grab_remove(window);
    gtk_widget_set_sensitive(GTK_WIDGET(selector), TRUE);
    gtk_widget_destroy(window);
    return state.found;
}

// =====================================================================================================
// the input page
// =====================================================================================================
struct InputPage
{
    ScreenSelectorDialogHost* host;
    GtkWindow* selector;
    GtkListStore* rows;
};

const char* const kInputRowsControl = "input-rows";
const char* const kInputColumnTitles[] = {"Control", "Primary", "Secondary"};

void OnInputRowActivated(GtkTreeView* view, GtkTreePath* path, GtkTreeViewColumn* column, gpointer data)
{
    InputPage& page = *static_cast<InputPage*>(data);
    ScreenSelectorDialogHost& host = *page.host;

    const int* indices = gtk_tree_path_get_indices(path);
    if (indices == nullptr || indices[0] < 0 || indices[0] >= host.GetInputRowCount())
        return;
    const int row = indices[0];
    int columnIndex = 0;
    while (columnIndex < 3 && gtk_tree_view_get_column(view, columnIndex) != column)
        ++columnIndex;
    bool joystick = false;
    if (!host.CanRebind(row, columnIndex, joystick))
        return;

    int key = 0;
    int movedJoystick = 0;
    int movedAxis = 0;
    if (!CaptureSelectorInput(host, page.selector, host.GetCapturePrompt(row), joystick, key, movedJoystick,
                              movedAxis))
        return;
    if (joystick)
        host.BindJoystickAxis(row, movedJoystick, movedAxis);
    else
        host.BindKey(row, columnIndex == 2, key);
    GtkTreeIter iter;
    if (gtk_tree_model_get_iter(GTK_TREE_MODEL(page.rows), &iter, path))
        gtk_list_store_set(page.rows, &iter, columnIndex, host.GetInputRowText(row, columnIndex).c_str(), -1);
}

GtkWidget* CreateInputPage(InputPage& page)
{
    page.rows = gtk_list_store_new(3, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING);
    const int rowCount = page.host->GetInputRowCount();
    for (int row = 0; row < rowCount; ++row)
    {
        GtkTreeIter iter;
        gtk_list_store_append(page.rows, &iter);
        for (int column = 0; column < 3; ++column)
            gtk_list_store_set(page.rows, &iter, column, page.host->GetInputRowText(row, column).c_str(), -1);
    }
    GtkWidget* view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(page.rows));
    gtk_widget_set_name(view, kInputRowsControl);
    g_object_unref(page.rows); // the view holds the store from here on
    for (int column = 0; column < 3; ++column)
    {
        GtkTreeViewColumn* viewColumn = gtk_tree_view_column_new_with_attributes(
            kInputColumnTitles[column], gtk_cell_renderer_text_new(), "text", column, nullptr);
        gtk_tree_view_column_set_expand(viewColumn, TRUE);
        gtk_tree_view_append_column(GTK_TREE_VIEW(view), viewColumn);
    }
    gtk_tree_view_set_activate_on_single_click(GTK_TREE_VIEW(view), FALSE);
    g_signal_connect(view, "row-activated", G_CALLBACK(OnInputRowActivated), &page);

    GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_widget_set_vexpand(scrolled, TRUE);
    gtk_container_add(GTK_CONTAINER(scrolled), view);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    gtk_widget_set_hexpand(box, TRUE); // the list fills the page's width
    gtk_box_pack_start(GTK_BOX(box), scrolled, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(box), gtk_label_new("Double-click an entry to change it"), FALSE, FALSE, 0);
    return box;
}
} // namespace

// =====================================================================================================
// the dialog
// =====================================================================================================
namespace
{
// Being told to end while the selector shows is choosing "Quit": the player leaves through its usual
// path instead of waiting on a dialog nobody answers.
struct CloseRequestWatch
{
    ScreenSelectorDialogHost* host;
    GtkDialog* dialog;
    bool ended; // the watch ended the dialog and removed itself
};

struct SelectorPageData
{
    ScreenSelectorDialogHost* host;
    InputPage* input;
};

GtkWidget* GraphicsPageTemplate(void* data)
{
    return CreateGraphicsPage(*static_cast<SelectorPageData*>(data)->host);
}

GtkWidget* InputPageTemplate(void* data)
{
    return CreateInputPage(*static_cast<SelectorPageData*>(data)->input);
}

const char* const kSelectorPageTitles[] = {"Graphics", "Input", nullptr};
const TabPageTemplate kSelectorPageTemplates[] = {GraphicsPageTemplate, InputPageTemplate};
enum
{
    kGraphicsPage = 0
};

GtkWidget* FindNamedControl(GtkWidget* widget, const char* name)
{
    if (g_strcmp0(gtk_widget_get_name(widget), name) == 0)
        return widget;
    if (!GTK_IS_CONTAINER(widget))
        return nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    GtkWidget* found = nullptr;
    for (GList* child = children; child != nullptr && found == nullptr; child = child->next)
        found = FindNamedControl(GTK_WIDGET(child->data), name);
    g_list_free(children);
    return found;
}

gboolean QuitSelectorOnCloseRequest(gpointer data)
{
    CloseRequestWatch& watch = *static_cast<CloseRequestWatch*>(data);
    if (!watch.host->IsCloseRequested())
        return G_SOURCE_CONTINUE;
    watch.ended = true;
    gtk_dialog_response(watch.dialog, kSelectorQuit);
    return G_SOURCE_REMOVE;
}
} // namespace

GtkWidget* ScreenSelectorDialog::GetPageItem(int pageIndex, const char* controlName)
{
    GtkWidget* page = GetTabPage(pageIndex);
    return page != nullptr && controlName != nullptr ? FindNamedControl(page, controlName) : nullptr;
}

bool ScreenSelectorDialog::Run(ScreenSelectorDialogHost& host)
{
    if (!StartSelectorGtk())
        return true;
    // Key and joystick capture read the joysticks through raw input, which may not exist yet.
    host.CreateRawInput();

    GtkWidget* dialog = gtk_dialog_new();
    const std::string title = host.GetTitle();
    gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
    GtkWidget* play = gtk_dialog_add_button(GTK_DIALOG(dialog), "Play!", kSelectorPlay);
    gtk_dialog_add_button(GTK_DIALOG(dialog), "Quit", kSelectorQuit);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), kSelectorPlay);

    GtkBox* content = GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog)));
    GtkWidget* bannerFrame = gtk_frame_new(nullptr);
    gtk_container_add(GTK_CONTAINER(bannerFrame), CreateSelectorBanner(host));
    gtk_box_pack_start(content, bannerFrame, FALSE, FALSE, 4);
    InputPage input{&host, GTK_WINDOW(dialog), nullptr};
    SelectorPageData pageData{&host, &input};
    GtkNotebook* notebook = GTK_NOTEBOOK(gtk_notebook_new());
    TabPages pages;
    CreateTabPages(pages, notebook, kSelectorPageTitles, kSelectorPageTemplates, kGraphicsPage, &pageData);
    gtk_widget_set_size_request(GTK_WIDGET(notebook), kBannerWidth, 172);
    gtk_box_pack_start(content, GTK_WIDGET(notebook), TRUE, TRUE, 4);

    // Measured with its contents shown, placed before it appears.
    gtk_widget_show_all(GTK_WIDGET(content));
    CenterWindowOnParent(GTK_WINDOW(dialog));
    gtk_widget_show_all(dialog);
    // Return plays from the start, whichever control would otherwise take the key.
    gtk_widget_grab_focus(play);
    gtk_window_present(GTK_WINDOW(dialog));
    CloseRequestWatch watch{&host, GTK_DIALOG(dialog), false};
    const guint watchSource = g_timeout_add(kCloseRequestPollMilliseconds, QuitSelectorOnCloseRequest, &watch);
    const int response = gtk_dialog_run(GTK_DIALOG(dialog));
    if (!watch.ended)
        g_source_remove(watchSource);
    if (response == kSelectorPlay)
        host.Play(gtk_combo_box_get_active(GTK_COMBO_BOX(GetPageItem(kGraphicsPage, kResolutionControl))),
                   gtk_combo_box_get_active(GTK_COMBO_BOX(GetPageItem(kGraphicsPage, kQualityControl))),
                   gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(GetPageItem(kGraphicsPage, kWindowedControl))));
    DestroyTabPages(pages);
    gtk_widget_destroy(dialog);
    // The dialog leaves the screen before the game's window appears.
    while (gtk_events_pending())
        gtk_main_iteration();
    return response == kSelectorPlay;
}

ScreenSelectorDialogModule* ZeltaGetScreenSelectorDialog()
{
    static ScreenSelectorDialog s_Dialog;
    return &s_Dialog;
}
