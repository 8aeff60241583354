// Asked before an export writes over files that are already in its folder.
import { useEffect, useRef } from "react";
import { formatCount, useLanguage } from "../i18n";
import type { ExistingFiles } from "../types";
import { Modal } from "./Modal";

export interface ReplaceFilesDialogProps {
  /** The files found; the dialog is closed without them. */
  existing: ExistingFiles | null;
  onCancel: () => void;
  onContinue: () => void;
}

/**
 * Cancel is the default: it has the focus, and Escape and the close button mean it too,
 * since replacing is the choice that cannot be undone.
 */
export function ReplaceFilesDialog({ existing, onCancel, onContinue }: ReplaceFilesDialogProps) {
  const { pick } = useLanguage();
  const cancelRef = useRef<HTMLButtonElement>(null);
  const cancel = useRef(onCancel);
  cancel.current = onCancel;
  const open = existing !== null;

  // Once per opening: a later render must not take the focus back from the other button.
  useEffect(() => {
    if (!open) return undefined;
    cancelRef.current?.focus();
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      event.preventDefault();
      cancel.current();
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [open]);

  if (!existing) return null;
  const count = formatCount(existing.count);
  return (
    <Modal open title={pick("替换已有文件", "Replace existing files")} onClose={onCancel}>
      <div className="confirm-body replace-files-body">
        <p>
          {pick(
            `${count} 个文件已存在，将被替换。继续导出？`,
            `${count} ${existing.count === 1 ? "file already exists" : "files already exist"} and will be replaced. Export anyway?`,
          )}
        </p>
        <ul className="file-list dense replace-file-names">
          {existing.names.map((name, index) => (
            <li key={index}>{name}</li>
          ))}
          {existing.count > existing.names.length ? <li className="replace-file-more">…</li> : null}
        </ul>
        <div className="button-row confirm-actions">
          <button ref={cancelRef} type="button" className="secondary-button" onClick={onCancel}>
            {pick("取消", "Cancel")}
          </button>
          <button type="button" className="primary-button danger-primary" onClick={onContinue}>
            {pick("继续导出", "Export anyway")}
          </button>
        </div>
      </div>
    </Modal>
  );
}
