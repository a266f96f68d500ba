# Sources of src/settings, added to the component library.
target_sources(ordwen PRIVATE)
