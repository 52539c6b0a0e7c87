/* The engine's floor for start-up: one GTK window holding one WebKitGTK web view that loads the
 * given page, and nothing else. Whatever the shell adds to start-up is measured against it.
 *
 *   vantorel-bench-startup-floor <url>
 *
 * The window has the shell's default size; the web view uses the engine's default context. The
 * program runs until it is terminated or its window is closed.
 */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    g_printerr("usage: %s <url>\n", argv[0]);
    return 2;
  }
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1440, 900);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
