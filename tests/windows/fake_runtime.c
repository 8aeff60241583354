/* A WebView2 runtime that the loader's version check takes and that cannot start: a DLL with
   the runtime's version block and none of its functions. window_test.sh puts it where a
   fixed-version runtime's EBWebView\x64\EmbeddedBrowserWebView.dll lies. */
int tessalyFakeRuntime;
