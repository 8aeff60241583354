// The dialog frame and the confirmations built on it: clearing the current data, clearing the log
// and changing the number table.
import { X } from "lucide-react";
import type { ReactNode } from "react";
import { useLanguage } from "../i18n";

export interface ModalProps {
  open: boolean;
  title: string;
  onClose: () => void;
  /** While work it started is under way the dialog cannot be closed. */
  closeDisabled?: boolean;
  children?: ReactNode;
}

/** Closed only by its own buttons: the overlay and Escape are ignored on purpose. */
export function Modal({ open, title, onClose, closeDisabled = false, children }: ModalProps) {
  if (!open) return null;
  return (
    <div className="modal-backdrop" role="dialog" aria-modal="true" aria-label={title}>
      <div className="modal-panel">
        <div className="modal-title-row">
          <h2>{title}</h2>
          <button type="button" className="icon-button" aria-label={title} disabled={closeDisabled} onClick={onClose}>
            <X size={16} aria-hidden="true" />
          </button>
        </div>
        {children}
      </div>
    </div>
  );
}

export interface ConfirmDialogProps {
  open: boolean;
  title: string;
  message: string;
  confirmLabel: string;
  onClose: () => void;
  onConfirm: () => void;
}

export function ConfirmDialog({ open, title, message, confirmLabel, onClose, onConfirm }: ConfirmDialogProps) {
  const { pick } = useLanguage();
  return (
    <Modal open={open} title={title} onClose={onClose}>
      <div className="confirm-body">
        <p>{message}</p>
        <div className="button-row confirm-actions">
          <button type="button" className="secondary-button" onClick={onClose}>
            {pick("取消", "Cancel")}
          </button>
          <button type="button" className="primary-button danger-primary" onClick={onConfirm}>
            {confirmLabel}
          </button>
        </div>
      </div>
    </Modal>
  );
}

export interface ConfirmationProps {
  open: boolean;
  onClose: () => void;
  onConfirm: () => void;
}

export function ClearDataConfirm(props: ConfirmationProps) {
  const { pick } = useLanguage();
  return (
    <ConfirmDialog
      {...props}
      title={pick("清除当前数据", "Clear Current Data")}
      message={pick(
        "清除后当前处理结果和导出选择将被移除，导入日志会保留。",
        "Current processing result and export selections will be removed. Import logs will be kept.",
      )}
      confirmLabel={pick("确认清除", "Confirm Clear")}
    />
  );
}

export function ClearLogsConfirm(props: ConfirmationProps) {
  const { pick } = useLanguage();
  return (
    <ConfirmDialog
      {...props}
      title={pick("清空导入日志", "Clear Import Logs")}
      message={pick(
        "只清空导入日志摘要，皮肤主题和更新服务地址不受影响。",
        "Only the import log summaries are cleared; the theme and the update service address are not affected.",
      )}
      confirmLabel={pick("确认清空", "Confirm Clear")}
    />
  );
}

export interface TableChangeConfirmProps extends ConfirmationProps {
  /** The way the table is changed: the new table from the reports or the bundled one. */
  title: string;
}

/** Either way of changing the table drops the current results, so both warn alike. */
export function TableChangeConfirm(props: TableChangeConfirmProps) {
  const { t } = useLanguage();
  return <ConfirmDialog {...props} message={t("tableChangeWarning")} confirmLabel={t("confirmTableChange")} />;
}
