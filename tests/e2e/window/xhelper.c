/* Test hand for the desktop window under Xvfb.
 *
 *   xhelper drag-source X Y FILE...   a small window at X,Y that drags FILE... as a uri-list
 *   xhelper shot OUT.png [X,Y ...]    saves the whole screen; prints "X,Y R G B" per point
 *   xhelper open-file | choose-folder a GTK chooser that prints the chosen path (used to
 *                                     check the typing into choosers against a known dialog)
 */
#include <gtk/gtk.h>
#include <gdk/gdkx.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Built by drag_source before the main loop starts and read by on_drag_data_get when a drop target
   asks for the data. It has to end in NULL, and it stays allocated for the life of the process. */
static gchar **drag_uris;

static void on_drag_data_get(GtkWidget *w, GdkDragContext *ctx, GtkSelectionData *data, guint info, guint time,
                             gpointer user) {
  (void)w; (void)ctx; (void)info; (void)time; (void)user;
  gtk_selection_data_set_uris(data, drag_uris);
}

/* Tells which window the drop went to, so the test knows where it landed. */
static void on_drag_end(GtkWidget *w, GdkDragContext *ctx, gpointer user) {
  (void)w; (void)user;
  GdkWindow *dest = gdk_drag_context_get_dest_window(ctx);
  /* With no destination window the line says dest=0, an id that no real X window has. */
  printf("drag-end dest=%lu\n", dest ? (unsigned long)gdk_x11_window_get_xid(dest) : 0UL);
  /* Piped stdout is block-buffered, so without the flush the line could sit unseen while the main
     loop keeps running. */
  fflush(stdout);
}

/* G_SOURCE_REMOVE takes the timer away after its first call, so "ready" is printed once. */
static gboolean announce_ready(gpointer user) {
  (void)user;
  printf("ready\n");
  fflush(stdout);
  return G_SOURCE_REMOVE;
}

/* Here argv starts after the mode word: two coordinates, then the files. main calls this only with
   at least three arguments, so there is at least one file. */
static int drag_source(int argc, char **argv) {
  int x = atoi(argv[0]), y = atoi(argv[1]);
  int n = argc - 2;
  /* The extra zeroed slot is the terminating NULL: two files give three slots, the last left
     empty. */
  drag_uris = g_new0(gchar *, n + 1);
  for (int i = 0; i < n; i++) {
    GError *err = NULL;
    /* GLib converts only absolute paths to URIs, so a relative name ends the run here with status
       2, before a window appears. */
    drag_uris[i] = g_filename_to_uri(argv[2 + i], NULL, &err);
    if (!drag_uris[i]) {
      fprintf(stderr, "bad path %s: %s\n", argv[2 + i], err->message);
      return 2;
    }
  }
  GtkWidget *win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(win), "tessaly-e2e-drag-source");
  gtk_window_set_default_size(GTK_WINDOW(win), 160, 120);
  gtk_window_move(GTK_WINDOW(win), x, y);
  /* A GtkLabel has no window of its own to receive button presses, so the event box around it
     serves as the drag source. */
  GtkWidget *box = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(box), gtk_label_new("drag me"));
  gtk_container_add(GTK_CONTAINER(win), box);
  GtkTargetEntry targets[] = {{"text/uri-list", 0, 0}};
  gtk_drag_source_set(box, GDK_BUTTON1_MASK, targets, 1, GDK_ACTION_COPY);
  g_signal_connect(box, "drag-data-get", G_CALLBACK(on_drag_data_get), NULL);
  g_signal_connect(box, "drag-end", G_CALLBACK(on_drag_end), NULL);
  g_signal_connect(win, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_widget_show_all(win);
  /* The callback can run only inside gtk_main, so "ready" also tells the reader that the loop is
     handling events. */
  g_timeout_add(200, announce_ready, NULL);
  gtk_main();
  return 0;
}

static int shot(int argc, char **argv) {
  GdkWindow *root = gdk_get_default_root_window();
  int w = gdk_window_get_width(root), h = gdk_window_get_height(root);
  GdkPixbuf *pb = gdk_pixbuf_get_from_window(root, 0, 0, w, h);
  if (!pb) {
    fprintf(stderr, "could not read the screen\n");
    return 2;
  }
  GError *err = NULL;
  /* The image is saved before the points are looked at, so a malformed point does not cost the
     caller the PNG. */
  if (!gdk_pixbuf_save(pb, argv[0], "png", &err, NULL)) {
    fprintf(stderr, "could not save %s: %s\n", argv[0], err->message);
    return 2;
  }
  /* Rows may be padded, so a pixel is found through the row stride and not through width times
     channels. */
  int stride = gdk_pixbuf_get_rowstride(pb), channels = gdk_pixbuf_get_n_channels(pb);
  const guchar *px = gdk_pixbuf_get_pixels(pb);
  for (int i = 1; i < argc; i++) {
    int x, y;
    /* A malformed point and one beyond the edge get the same answer, and the loop goes on to the
       next. On a screen 1280 wide, x=1279 is the last column accepted. */
    if (sscanf(argv[i], "%d,%d", &x, &y) != 2 || x < 0 || y < 0 || x >= w || y >= h) {
      printf("%s out-of-screen\n", argv[i]);
      continue;
    }
    const guchar *p = px + y * stride + x * channels;
    printf("%d,%d %d %d %d\n", x, y, p[0], p[1], p[2]);
  }
  g_object_unref(pb);
  return 0;
}

static int chooser(GtkFileChooserAction action, const char *title) {
  GtkWidget *dlg = gtk_file_chooser_dialog_new(title, NULL, action, "_Cancel", GTK_RESPONSE_CANCEL, "_Open",
                                               GTK_RESPONSE_ACCEPT, NULL);
  /* Runs its own main loop until the user answers, so this mode needs no gtk_main. */
  int response = gtk_dialog_run(GTK_DIALOG(dlg));
  if (response == GTK_RESPONSE_ACCEPT) {
    gchar *name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dlg));
    printf("%s\n", name ? name : "");
    g_free(name);
  } else {
    /* Cancelling or closing the dialog still prints an empty line and exits with 0, so the output,
       not the status, tells the outcomes apart. */
    printf("\n");
  }
  return 0;
}

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: xhelper drag-source X Y FILE... | shot OUT.png [X,Y...] | open-file | choose-folder\n");
    return 2;
  }
  /* GTK removes the options it knows from argv and lowers argc, so this comes before the mode and
     its arguments are read. */
  gtk_init(&argc, &argv);
  if (strcmp(argv[1], "drag-source") == 0 && argc >= 5) return drag_source(argc - 2, argv + 2);
  if (strcmp(argv[1], "shot") == 0 && argc >= 3) return shot(argc - 2, argv + 2);
  if (strcmp(argv[1], "open-file") == 0) return chooser(GTK_FILE_CHOOSER_ACTION_OPEN, "e2e-open-file");
  if (strcmp(argv[1], "choose-folder") == 0) return chooser(GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "e2e-choose-folder");
  fprintf(stderr, "unknown mode %s\n", argv[1]);
  return 2;
}
