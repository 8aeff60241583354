// The update blocker banner and the toast.
import { useLanguage } from "../i18n";
import type { ToastState } from "../types";

export function UpdateBlocker() {
  const { pick } = useLanguage();
  return (
    <section className="update-blocker">
      <strong>{pick("当前版本需要更新", "Update required")}</strong>
      <p>
        {pick(
          "后台要求更新后才能开始识别或导出。请到“设置更新”检查版本并下载更新包。",
          "The backend requires an update before recognition or export. Open Settings and check for updates.",
        )}
      </p>
    </section>
  );
}

/** The message is rendered as text: it may come from the outside update service. */
export function Toast({ toast }: { toast: ToastState }) {
  return (
    <div className={`app-toast ${toast.kind}`} role={toast.kind === "error" ? "alert" : "status"}>
      {toast.message}
    </div>
  );
}
