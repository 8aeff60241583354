// Pages that only record the props the root hands them (the flow tests mock
// the real pages with these).
import type { ExportPageProps } from "../pages/ExportPage";
import type { ImportLogPageProps } from "../pages/ImportLogPage";
import type { NewProcessPageProps } from "../pages/NewProcessPage";
import type { ResultsPageProps } from "../pages/ResultsPage";
import type { SettingsPageProps } from "../pages/SettingsPage";

export interface PageProps {
  new?: NewProcessPageProps;
  results?: ResultsPageProps;
  export?: ExportPageProps;
  logs?: ImportLogPageProps;
  settings?: SettingsPageProps;
}

/** Props of the last render of each page, and which page rendered last. */
export const pages: { props: PageProps; shown: keyof PageProps | undefined; history: PageProps[] } = {
  props: {},
  shown: undefined,
  history: [],
};

function recorder<K extends keyof PageProps>(name: K) {
  return (props: NonNullable<PageProps[K]>) => {
    pages.props[name] = props;
    pages.shown = name;
    pages.history.push({ [name]: props });
    return null;
  };
}

export const NewProcessPage = recorder("new");
export const ResultsPage = recorder("results");
export const ExportPage = recorder("export");
export const ImportLogPage = recorder("logs");
export const SettingsPage = recorder("settings");

export function resetPages() {
  pages.props = {};
  pages.shown = undefined;
  pages.history = [];
}

/** The props of a page that must be showing. */
export function shown<K extends keyof PageProps>(name: K): NonNullable<PageProps[K]> {
  if (pages.shown !== name) throw new Error(`page ${name} is not shown (shown: ${String(pages.shown)})`);
  return pages.props[name] as NonNullable<PageProps[K]>;
}
