import type { ReactNode } from "react";

interface PageHeadingProps {
  eyebrow: string;
  title: string;
  /** Items at the right of the heading. */
  children?: ReactNode;
}

export function PageHeading({ eyebrow, title, children }: PageHeadingProps) {
  return (
    <header className="section-heading">
      <div>
        <div className="eyebrow">{eyebrow}</div>
        <h1>{title}</h1>
      </div>
      {children ? <div className="heading-actions">{children}</div> : null}
    </header>
  );
}
